#include "editor/TEditorForm.h"
#include "editor/XTransferSession.h"
#include "model/XSynthesizer.h"
#include "msgbox/TMsgBox.h"

void TEditorForm::ReceiveBank() {
    SavePrompt();
    if (!XTransferSession::DevicesChosen(*Synthesizer))
        return;
    XTransferSession session(*Synthesizer, *MidiSide, QStringLiteral("Receiving Bank"));
    // The first slot that fails ends the loop; it and the slots after it keep their old data.
    for (int slot = 0; slot < PatchCount; ++slot) {
        session.ProgramChange(slot);
        session.Wait();
        session.Request(slot);
        if (!session.PollReply())
            return;
        const QString error = session.TakeReply(Synthesizer->Patches[slot], slot);
        if (!error.isEmpty()) {
            ShowError(error);
            break;
        }
    }
    session.ProgramChange(CurrentIndex);
    session.End();
    ShowChangedBank();
}

void TEditorForm::SendBank() {
    if (!XTransferSession::DevicesChosen(*Synthesizer))
        return;
    XTransferSession session(*Synthesizer, *MidiSide, QStringLiteral("Sending Bank"));
    for (int slot = 0; slot < PatchCount; ++slot) {
        session.ProgramChange(slot);
        session.Wait();
        session.SendDump(Synthesizer->Patches[slot], slot);
        session.Wait();
    }
    session.ProgramChange(CurrentIndex);
}

// The edit buffer lands in the current patch, whose name stays.
void TEditorForm::ReceivePatch() {
    if (!XTransferSession::DevicesChosen(*Synthesizer))
        return;
    XTransferSession session(*Synthesizer, *MidiSide, QStringLiteral("Receiving Patch"));
    session.ProgramChange(CurrentIndex);
    session.Request(EditBufferNumber);
    if (!session.PollReply())
        return;
    const QString error = session.TakeReply(*CurrentPatch, EditBufferNumber);
    if (!error.isEmpty())
        ShowError(error);
    session.End();
    ShowChangedBank();
}

// The dump carries the current slot's number, so the synthesizer stores it in that memory
// rather than in its edit buffer.
void TEditorForm::SendCurrentPatch() {
    if (!XTransferSession::DevicesChosen(*Synthesizer))
        return;
    XTransferSession session(*Synthesizer, *MidiSide, QStringLiteral("Sending Patch"));
    session.SendDump(*CurrentPatch, CurrentIndex);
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
