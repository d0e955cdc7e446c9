#include "editor/TEditorForm.h"
#include "editor/XTransfer.h"
#include "model/XSynthesizer.h"
#include "midi/TMidiOutput.h"
#include "msgbox/TMsgBox.h"

// Each transfer holds its progress box in a unique_ptr, so the box closes on every way out,
// an error of a port included.

void TEditorForm::ReceiveBank() {
    SavePrompt();
    if (!XTransfer::DevicesChosen(*Synthesizer))
        return;
    XTransfer transfer(*Synthesizer, *MidiOut, SysExReceived);
    std::unique_ptr<TMsgBox> progress = ShowProgress(QStringLiteral("Receiving Bank"));
    // The first slot that fails ends the loop; it and the slots after it keep their old data.
    for (int slot = 0; slot < PatchCount; ++slot) {
        transfer.ProgramChange(slot);
        transfer.Wait();
        transfer.Request(slot);
        if (!transfer.PollReply())
            return;
        const QString error = transfer.TakeReply(Synthesizer->Patches[slot], slot);
        if (!error.isEmpty()) {
            ShowError(error);
            break;
        }
    }
    transfer.ProgramChange(CurrentIndex);
    progress.reset();
    ShowChangedBank();
}

void TEditorForm::SendBank() {
    if (!XTransfer::DevicesChosen(*Synthesizer))
        return;
    XTransfer transfer(*Synthesizer, *MidiOut, SysExReceived);
    const std::unique_ptr<TMsgBox> progress = ShowProgress(QStringLiteral("Sending Bank"));
    for (int slot = 0; slot < PatchCount; ++slot) {
        transfer.ProgramChange(slot);
        transfer.Wait();
        SendPatch(Synthesizer->Patches[slot], slot);
        transfer.Wait();
    }
    transfer.ProgramChange(CurrentIndex);
}

// The edit buffer lands in the current patch, whose name stays.
void TEditorForm::ReceivePatch() {
    if (!XTransfer::DevicesChosen(*Synthesizer))
        return;
    XTransfer transfer(*Synthesizer, *MidiOut, SysExReceived);
    std::unique_ptr<TMsgBox> progress = ShowProgress(QStringLiteral("Receiving Patch"));
    transfer.ProgramChange(CurrentIndex);
    transfer.Request(EditBufferNumber);
    if (!transfer.PollReply())
        return;
    const QString error = transfer.TakeReply(*CurrentPatch, EditBufferNumber);
    if (!error.isEmpty())
        ShowError(error);
    progress.reset();
    ShowChangedBank();
}

// The dump carries the current slot's number, so the synthesizer stores it in that memory
// rather than in its edit buffer.
void TEditorForm::SendCurrentPatch() {
    if (!XTransfer::DevicesChosen(*Synthesizer))
        return;
    const std::unique_ptr<TMsgBox> progress = ShowProgress(QStringLiteral("Sending Patch"));
    SendPatch(*CurrentPatch, CurrentIndex);
}

// A received patch or bank and an import are one step of the history each, and what came in
// is what a compare goes back to.
void TEditorForm::ShowChangedBank() {
    Synthesizer->Multi->Modified = true;
    UpdateModifiedMarker();
    CommitHistoryStep();
    ComparePoints = Synthesizer->Patches;
    RefreshControls(true);
}
