#include "editor/model/BankFormat.h"

#include "editor/model/XSynthesizer.h"
#include "util/FileBytes.h"

#include <QDir>
#include <QFileInfo>
#include <stdexcept>

namespace {

// Worded like the file errors of the editor, which name the file and then the reason.
[[noreturn]] void RaiseFor(const char* Action, const QString& Path, const char* Reason) {
    throw std::runtime_error(
        QStringLiteral("Cannot %1 file \"%2\". %3")
            .arg(QLatin1String(Action), QDir::toNativeSeparators(Path), QLatin1String(Reason))
            .toStdString());
}

} // namespace

XBankFormat FormatOf(const QString& Path) {
    const QString Suffix = QFileInfo(Path).suffix().toLower();
    if (Suffix == QLatin1String("cvb"))
        return XBankFormat::BankFile;
    if (Suffix == QLatin1String("syx"))
        return XBankFormat::SysEx;
    RaiseFor("use", Path, "Its extension is neither .cvb nor .syx.");
}

XImportResult ReadBank(XSynthesizer& Synthesizer, const QString& Path, int CurrentIndex) {
    const XBankFormat Format = FormatOf(Path);
    const QFileInfo Info(Path);
    if (!Info.exists())
        RaiseFor("open", Path, "No such file.");
    if (Info.isDir())
        RaiseFor("open", Path, "It is a folder.");
    if (Format == XBankFormat::SysEx)
        return ImportSysExFile(Synthesizer, Path, CurrentIndex);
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
