/*
 * Opens the library window and carries out what it asks of the editor. An audition goes to the
 * edit buffer and leaves the bank as it is, while a copy or a new bank replaces patches and marks
 * or records the change. The window is built on the first call and shown again on later ones.
 */
#include "editor/TEditorForm.h"
#include "editor/XEditorMidi.h"
#include "editor/XPatchButton.h"
#include "explore/TExploreForm.h"
#include "interface/params/IModelHost.h"
#include "interface/services/ErrorGuard.h"
#include "librarywindow/TLibraryForm.h"
#include "model/XSynthesizer.h"

TLibraryForm& TEditorForm::OpenLibrary() {
    if (!Library) {
        Library = std::make_unique<TLibraryForm>(this, LibraryIndexPath());
        Library->OnAudition = [this](const XPatch& patch) { AuditionPatch(patch); };
        Library->OnCopyToSlot = [this](const XPatch& patch, int slot) {
            CopyPatchToSlot(patch, slot);
        };
        Library->OnClosed = [this] { EndAudition(); };
        Library->OnNewBank = [this](const std::vector<XPatch>& patches) {
            NewBankFromPatches(patches);
        };
        Library->OnExploreTarget = [this](const XPatch& patch) { UseAsExploreTarget(patch); };
        const QWidget& firstSlot = *SlotButtons[0];
        // Distance from the top of the window's frame to the bottom of the first slot button: a
        // button ending at y 120 under a 30 pixel title bar gives 150.
        const int stripBottom = firstSlot.mapTo(this, QPoint(0, firstSlot.height())).y() +
                                geometry().top() - frameGeometry().top();
        Library->Place(frameGeometry(), stripBottom);
        if (const XSynthesizerIdentity identity = SynthesizerIdentity(); !identity.Device.isEmpty())
            Library->ShowSynthesizer(identity);
    }
    Library->show();
    Library->raise();
    Library->activateWindow();
    return *Library;
}

void TEditorForm::AuditionPatch(const XPatch& patch) {
    if (Busy())
        return;
    Auditioning = true;
    MidiSide->SendDump(patch, EditBufferNumber);
}

void TEditorForm::EndAudition() {
    // The flag is tested first, so closing without an audition neither sends nor owes a dump.
    if (!std::exchange(Auditioning, false) || HoldSend())
        return;
    MidiSide->SendDump(*SelectedPatch, EditBufferNumber);
}

void TEditorForm::CopyPatchToSlot(const XPatch& patch, std::int32_t slot) {
    if (slot < 0 || slot >= PatchCount || Busy())
        return;
    // Stored before the slot is selected, so that the selection finds the new patch.
    SynthesizerModel->Patches[std::size_t(slot)] = patch;
    Model()->MarkModified();
    SelectSlot(slot);
}

// Ctrl+Z gives the old bank back, though the bank stays untitled: its patches are what it was.
void TEditorForm::NewBankFromPatches(const std::vector<XPatch>& patches) {
    if (Busy() || !BankDocument->SavePrompt())
        return;
    // Pending edits become their own step before the patches are overwritten, which keeps the
    // replacement a separate one.
    EditHistory->EndCompare();
    EditHistory->CommitStep();
    // Three patches fill slots 0 to 2 and the rest are reset; patches beyond PatchCount are left
    // out.
    for (std::size_t slot = 0; slot < std::size_t(PatchCount); ++slot) {
        XPatch& patch = SynthesizerModel->Patches[slot];
        if (slot < patches.size())
            patch = patches[slot];
        else
            ResetPatch(patch, int(slot));
    }
    BankDocument->MakeUntitled(QString());
    EditHistory->RecordNow();
    EditHistory->BankIsComparePoint();
    RefreshControls(true);
    if (Explore)
        Explore->CurrentSlotChanged();
}
