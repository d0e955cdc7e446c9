#include "editor/TEditorForm.h"
#include "editor/XEditorMidi.h"
#include "editor/XPatchButton.h"
#include "explore/TExploreForm.h"
#include "interface/params/IModelHost.h"
#include "interface/services/ErrorGuard.h"
#include "librarywindow/TLibraryForm.h"
#include "model/XSynthesizer.h"

TLibraryForm& TEditorForm::OpenLibrary() {
    if (!library) {
        library = std::make_unique<TLibraryForm>(this, LibraryIndexPath());
        library->OnAudition = [this](const XPatch& patch) { AuditionPatch(patch); };
        library->OnCopyToSlot = [this](const XPatch& patch, int slot) {
            CopyPatchToSlot(patch, slot);
        };
        library->OnClosed = [this] { EndAudition(); };
        library->OnNewBank = [this](const std::vector<XPatch>& patches) {
            NewBankFromPatches(patches);
        };
        library->OnExploreTarget = [this](const XPatch& patch) { UseAsExploreTarget(patch); };
        const QWidget& firstSlot = *patchButtons[0];
        const int stripBottom = firstSlot.mapTo(this, QPoint(0, firstSlot.height())).y() +
                                geometry().top() - frameGeometry().top();
        library->Place(frameGeometry(), stripBottom);
        if (const XSynthesizerIdentity identity = SynthesizerIdentity(); !identity.Device.isEmpty())
            library->ShowSynthesizer(identity);
    }
    library->show();
    library->raise();
    library->activateWindow();
    return *library;
}

void TEditorForm::AuditionPatch(const XPatch& patch) {
    if (Busy())
        return;
    auditioning = true;
    MidiSide->SendDump(patch, EditBufferNumber);
}

void TEditorForm::EndAudition() {
    if (!std::exchange(auditioning, false) || HoldSend())
        return;
    MidiSide->SendDump(*currentPatch, EditBufferNumber);
}

void TEditorForm::CopyPatchToSlot(const XPatch& patch, std::int32_t slot) {
    if (slot < 0 || slot >= PatchCount || Busy())
        return;
    synthesizer->Patches[std::size_t(slot)] = patch;
    Model()->MarkModified();
    SelectSlot(slot);
}

// Ctrl+Z gives the old bank back, though the bank stays untitled: its patches are what it was.
void TEditorForm::NewBankFromPatches(const std::vector<XPatch>& patches) {
    if (Busy() || !bankDocument->SavePrompt())
        return;
    edits->EndCompare();
    edits->CommitStep();
    for (std::size_t slot = 0; slot < std::size_t(PatchCount); ++slot) {
        XPatch& patch = synthesizer->Patches[slot];
        if (slot < patches.size())
            patch = patches[slot];
        else
            ResetPatch(patch, int(slot));
    }
    bankDocument->MakeUntitled(QString());
    edits->RecordNow();
    edits->BankIsComparePoint();
    RefreshControls(true);
    if (explore)
        explore->CurrentSlotChanged();
}
