#include "editor/TEditorForm.h"
#include "interface/services/Modal.h"
#include "model/SysExFile.h"
#include "model/XSynthesizer.h"
#include "msgbox/TMsgBox.h"
#include "util/FileBytes.h"
#include "util/ProcessTexts.h"

#include <QFileInfo>

namespace {

const QString SysExExtension = QStringLiteral("syx");

TFileRequest SysExRequest(const QString& title, const QString& fileName) {
    return {title, SysExFileFilter, SysExExtension, fileName};
}

} // namespace

// Only the file name part has an extension: a dot in a folder's name stays.
QString TEditorForm::ProposedSysExFile() const {
    const QString& patchFile = Synthesizer->PatchFile;
    const QString name = QFileInfo(patchFile).fileName();
    const QString folder = patchFile.left(patchFile.size() - name.size());
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return folder + (dot < 0 ? name : name.left(dot)) + QLatin1Char('.') + SysExExtension;
}

// A file that cannot be read raises before any patch changes and leaves Modified alone.
void TEditorForm::ImportSysEx() {
    if (!SavePrompt())
        return;
    const QString chosen = Modal::Current().OpenFile(
        SysExRequest(QStringLiteral("Import Patch/Bank"), ProposedSysExFile()));
    if (chosen.isEmpty())
        return;
    const XBank before = Synthesizer->Patches;
    const XImportResult result = ImportSysExFile(*Synthesizer, chosen, CurrentIndex);
    if (!result.Report.Empty())
        Modal::Current().ShowMessage(result.Report.TextFor(chosen));
    if (result.Stopped)
        ShowError(result.ErrorText);
    ShowChangedBank(before);
}

// The whole file is written in one step, so a failed write leaves an existing file whole.
void TEditorForm::ExportSysEx(bool bank) {
    const QString title =
        QStringLiteral("Export ") + (bank ? QStringLiteral("Bank") : QStringLiteral("Patch"));
    const QString chosen = Modal::Current().SaveFile(SysExRequest(title, ProposedSysExFile()));
    if (chosen.isEmpty())
        return;
    WriteFileBytes(chosen,
                   bank ? ExportBank(*Synthesizer) : ExportPatch(*Synthesizer, CurrentIndex));
}
