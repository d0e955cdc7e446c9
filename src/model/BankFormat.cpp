/*
 * Picks the reader or writer of a bank by the path's extension: one kind goes through the
 * synthesizer's PatchFile, the other through System Exclusive bytes and leaves PatchFile alone
 * here.
 */
#include "model/BankFormat.h"

#include "model/XSynthesizer.h"
#include "util/FileBytes.h"

#include <QFileInfo>

XBankFormat FormatOf(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("cvb"))
        return XBankFormat::BankFile;
    if (suffix == QLatin1String("syx"))
        return XBankFormat::SysEx;
    RaiseFileError("use", path, QStringLiteral("Its extension is neither .cvb nor .syx."));
}

XImportResult ReadBank(XSynthesizer& synthesizer, const QString& path, int currentIndex) {
    // Comes first, so a wrong extension raises even when the file does not exist.
    const XBankFormat format = FormatOf(path);
    const QFileInfo info(path);
    if (!info.exists())
        RaiseFileError("open", path, QStringLiteral("No such file."));
    if (format == XBankFormat::SysEx)
        return ImportSysExFile(synthesizer, path, currentIndex);
    // Stays set when LoadBank raises, so a later SaveBank would write to this path.
    synthesizer.PatchFile = path;
    XImportResult result;
    result.Report = synthesizer.LoadBank();
    return result;
}

void WriteBank(XSynthesizer& synthesizer, const QString& path) {
    if (FormatOf(path) == XBankFormat::SysEx) {
        WriteFileBytes(path, ExportBank(synthesizer));
        return;
    }
    synthesizer.PatchFile = path;
    synthesizer.SaveBank();
}
