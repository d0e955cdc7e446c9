#include "editor/TEditorForm.h"
#include "editor/XTransfer.h"
#include "editor/model/XSynthesizer.h"
#include "midi/TMidiOutput.h"
#include "msgbox/TMsgBox.h"

// Each transfer holds its progress box in a unique_ptr, so the box closes on every way out,
// an error of a port included.

void TEditorForm::ReceiveBank() {
    SavePrompt();
    if (!XTransfer::DevicesChosen(*Synthesizer))
        return;
    XTransfer Transfer(*Synthesizer, *MidiOut, SysExReceived);
    std::unique_ptr<TMsgBox> Progress = ShowProgress(QStringLiteral("Receiving Bank"));
    // The first slot that fails ends the loop; it and the slots after it keep their old data.
    for (int Slot = 0; Slot < PatchCount; ++Slot) {
        Transfer.ProgramChange(Slot);
        Transfer.Wait();
        Transfer.Request(Slot);
        if (!Transfer.PollReply())
            return;
        const QString Error = Transfer.TakeReply(Synthesizer->Patches[Slot], Slot);
        if (!Error.isEmpty()) {
            ShowError(Error);
            break;
        }
    }
    Transfer.ProgramChange(CurrentIndex);
    Progress.reset();
    ShowChangedBank();
}

void TEditorForm::SendBank() {
    if (!XTransfer::DevicesChosen(*Synthesizer))
        return;
    XTransfer Transfer(*Synthesizer, *MidiOut, SysExReceived);
    const std::unique_ptr<TMsgBox> Progress = ShowProgress(QStringLiteral("Sending Bank"));
    for (int Slot = 0; Slot < PatchCount; ++Slot) {
        Transfer.ProgramChange(Slot);
        Transfer.Wait();
        SendPatch(Synthesizer->Patches[Slot], Slot);
        Transfer.Wait();
    }
    Transfer.ProgramChange(CurrentIndex);
}

// The edit buffer lands in the current patch, whose name stays.
void TEditorForm::ReceivePatch() {
    if (!XTransfer::DevicesChosen(*Synthesizer))
        return;
    XTransfer Transfer(*Synthesizer, *MidiOut, SysExReceived);
    std::unique_ptr<TMsgBox> Progress = ShowProgress(QStringLiteral("Receiving Patch"));
    Transfer.ProgramChange(CurrentIndex);
    Transfer.Request(EditBufferNumber);
    if (!Transfer.PollReply())
        return;
    const QString Error = Transfer.TakeReply(*CurrentPatch, EditBufferNumber);
    if (!Error.isEmpty())
        ShowError(Error);
    Progress.reset();
    ShowChangedBank();
}

// The dump carries the current slot's number, so the synthesizer stores it in that memory
// rather than in its edit buffer.
void TEditorForm::SendCurrentPatch() {
    if (!XTransfer::DevicesChosen(*Synthesizer))
        return;
    const std::unique_ptr<TMsgBox> Progress = ShowProgress(QStringLiteral("Sending Patch"));
    SendPatch(*CurrentPatch, CurrentIndex);
}

void TEditorForm::ShowChangedBank() {
    Synthesizer->Multi->Modified = true;
    UpdateModifiedMarker();
    RefreshControls(true);
}
