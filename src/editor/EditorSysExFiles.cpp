#include "editor/TEditorForm.h"
#include "editor/model/SysExFile.h"
#include "editor/model/XSynthesizer.h"
#include "interface/Modal.h"
#include "msgbox/TMsgBox.h"
#include "util/FileBytes.h"
#include "util/ProcessTexts.h"

#include <QFileInfo>

namespace {

const QString SysExExtension = QStringLiteral("syx");

TFileRequest SysExRequest(const QString& Title, const QString& FileName) {
    return {Title, SysExFileFilter, SysExExtension, FileName};
}

} // namespace

// Only the file name part has an extension: a dot in a folder's name stays.
QString TEditorForm::ProposedSysExFile() const {
    const QString& PatchFile = Synthesizer->PatchFile;
    const QString Name = QFileInfo(PatchFile).fileName();
    const QString Folder = PatchFile.left(PatchFile.size() - Name.size());
    const qsizetype Dot = Name.lastIndexOf(QLatin1Char('.'));
    return Folder + (Dot < 0 ? Name : Name.left(Dot)) + QLatin1Char('.') + SysExExtension;
}

// A file that cannot be read raises before any patch changes and leaves Modified alone.
void TEditorForm::ImportSysEx() {
    SavePrompt();
    const QString Chosen = Modal::Current().OpenFile(
        SysExRequest(QStringLiteral("Import Patch/Bank"), ProposedSysExFile()));
    if (Chosen.isEmpty())
        return;
    const XImportResult Result = ImportSysExFile(*Synthesizer, Chosen, CurrentIndex);
    if (Result.Stopped)
        ShowError(Result.ErrorText);
    ShowChangedBank();
}

// The whole file is written in one step, so a failed write leaves an existing file whole.
void TEditorForm::ExportSysEx(bool Bank) {
    const QString Title =
        QStringLiteral("Export ") + (Bank ? QStringLiteral("Bank") : QStringLiteral("Patch"));
    const QString Chosen = Modal::Current().SaveFile(SysExRequest(Title, ProposedSysExFile()));
    if (Chosen.isEmpty())
        return;
    WriteFileBytes(Chosen,
                   Bank ? ExportBank(*Synthesizer) : ExportPatch(*Synthesizer, CurrentIndex));
}
