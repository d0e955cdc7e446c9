/*
 * Stands between the commands and the bank model: it turns the words of a command line into slots
 * and file names, and runs ReadBank and WriteBank inside UseForReading and UseForWriting, which
 * supply the path to open. Messages and format checks go through ShownName instead.
 */
#include "BankFiles.h"

#include "ToolError.h"
#include "model/BankFormat.h"
#include "model/XSynthesizer.h"
#include "util/ArgumentNames.h"

#include <QFileInfo>

std::optional<int> SlotIndex(const QString& text) {
    for (int index = 0; index < PatchCount; ++index) {
        if (text.compare(SlotName(index), Qt::CaseInsensitive) == 0)
            return index;
    }
    return std::nullopt;
}

XPatchSource ParsePatchSource(const QString& text) {
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    // Covers a text without a colon (-1) and one that starts with it, which would leave no file
    // name. Splitting at the last colon lets "a:b.cvb:A3" give the file "a:b.cvb" and slot 2.
    if (colon <= 0)
        return {text, std::nullopt};
    const QString file = text.left(colon);
    const QString slotText = text.mid(colon + 1);
    if (const std::optional<int> slot = SlotIndex(slotText))
        return {file, slot};
    // A bank's name and then something else is a slot mistyped, unless a file has that name.
    const QString suffix = QFileInfo(ShownName(file)).suffix().toLower();
    const bool bankName = suffix == QLatin1String("cvb") || suffix == QLatin1String("syx");
    // The disk is asked only about a name that QtCanSpell accepts; any other counts as no existing
    // file, so a bank name before the colon then raises the error.
    if (bankName && !(QtCanSpell(text) && QFileInfo::exists(text)))
        RaiseUsage(QStringLiteral("\"%1\" in %2 is not a slot from A1 to C4")
                       .arg(ShownName(slotText), ShownName(text)));
    return {text, std::nullopt};
}

XImportResult ReadInput(XSynthesizer& synthesizer, const QString& file, int currentIndex,
                        int noDumpStatus) {
    XImportResult result;
    UseForReading(file,
                  [&](const QString& path) { result = ReadBank(synthesizer, path, currentIndex); });
    // A stopped import is left to the caller, which has its own text for it.
    if (FormatOf(ShownName(file)) == XBankFormat::SysEx && !result.Stopped && result.Imported == 0)
        throw XToolError(QStringLiteral("no sound dump found in %1").arg(ShownName(file)),
                         noDumpStatus);
    return result;
}

QString StopText(const QString& file, const XImportResult& result) {
    return ShownName(file) + QStringLiteral(": ") + result.ErrorText;
}

QString PartialText(const QString& file, const XImportResult& result) {
    if (result.Report.Empty())
        return {};
    return ShownName(file) + QStringLiteral(": ") + result.Report.Text();
}

void WriteOutput(XSynthesizer& synthesizer, const QString& file) {
    UseForWriting(file, [&](const QString& path) { WriteBank(synthesizer, path); });
}
