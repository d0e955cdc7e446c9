/*
 * Connects file names from the command line to ReadBank and WriteBank. UseForReading and
 * UseForWriting supply the path that the bank functions work on, while messages and format checks
 * use ShownName of the name as given.
 */
#include "BankFiles.h"

#include "ToolError.h"
#include "model/BankFormat.h"
#include "model/XSynthesizer.h"
#include "util/ArgumentNames.h"

std::optional<int> SlotIndex(const QString& text) {
    for (int index = 0; index < PatchCount; ++index) {
        if (text.compare(SlotName(index), Qt::CaseInsensitive) == 0)
            return index;
    }
    return std::nullopt;
}

XPatchSource ParsePatchSource(const QString& text) {
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    // Splits at the last colon only if a slot follows: "bank.cvb:A3" gives both parts, while ":A3"
    // stays a file name because nothing precedes its colon.
    if (colon > 0) {
        if (const std::optional<int> slot = SlotIndex(text.mid(colon + 1)))
            return {text.left(colon), slot};
    }
    return {text, std::nullopt};
}

XImportResult ReadInput(XSynthesizer& synthesizer, const QString& file, int currentIndex,
                        int noDumpStatus) {
    XImportResult result;
    UseForReading(file,
                  [&](const QString& path) { result = ReadBank(synthesizer, path, currentIndex); });
    // A stopped import is left to the caller, even with nothing imported, since its ErrorText says
    // more than "no sound dump".
    if (FormatOf(ShownName(file)) == XBankFormat::SysEx && !result.Stopped && result.Imported == 0)
        throw XToolError(QStringLiteral("no sound dump found in %1").arg(ShownName(file)),
                         noDumpStatus);
    return result;
}

QString StopText(const QString& file, const XImportResult& result) {
    return ShownName(file) + QStringLiteral(": ") + result.ErrorText;
}

void WriteOutput(XSynthesizer& synthesizer, const QString& file) {
    UseForWriting(file, [&](const QString& path) { WriteBank(synthesizer, path); });
}
