/*
 * Chooses between the two bank formats by the file's extension, for reading and for writing, and
 * reports files that cannot be used.
 */
#include "editor/model/BankFormat.h"

#include "editor/model/XSynthesizer.h"
#include "util/FileBytes.h"

#include <QFileInfo>

XBankFormat FormatOf(const QString& Path) {
    // Letter case does not matter: "Bank.SYX" is taken as SysEx.
    const QString Suffix = QFileInfo(Path).suffix().toLower();
    if (Suffix == QLatin1String("cvb"))
        return XBankFormat::BankFile;
    if (Suffix == QLatin1String("syx"))
        return XBankFormat::SysEx;
    RaiseFileError("use", Path, QStringLiteral("Its extension is neither .cvb nor .syx."));
}

XImportResult ReadBank(XSynthesizer& Synthesizer, const QString& Path, int CurrentIndex) {
    // The extension is checked first, so a wrong one is reported even when the file does not
    // exist.
    const XBankFormat Format = FormatOf(Path);
    const QFileInfo Info(Path);
    if (!Info.exists())
        RaiseFileError("open", Path, QStringLiteral("No such file."));
    if (Info.isDir())
        RaiseFileError("open", Path, QStringLiteral("It is a folder."));
    if (Format == XBankFormat::SysEx)
        return ImportSysExFile(Synthesizer, Path, CurrentIndex);
    // LoadBank takes its path from PatchFile, so this must be set first. The SysEx branches here
    // leave PatchFile as it was.
    Synthesizer.PatchFile = Path;
    Synthesizer.LoadBank();
    return {};
}

void WriteBank(XSynthesizer& Synthesizer, const QString& Path) {
    if (FormatOf(Path) == XBankFormat::SysEx) {
        WriteFileBytes(Path, ExportBank(Synthesizer));
        return;
    }
    Synthesizer.PatchFile = Path;
    Synthesizer.SaveBank();
}
