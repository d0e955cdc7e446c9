#include "editor/TEditorForm.h"
#include "editor/XEditorMidi.h"
#include "editor/XPatchButton.h"
#include "editor/XTransferSession.h"
#include "interface/controls/XButton.h"
#include "interface/controls/XSection.h"
#include "model/XSynthesizer.h"
#include "msgbox/TMsgBox.h"

namespace {

QString StepText(const char* action, int slot) {
    return QStringLiteral("%1: %2, %3 of %4")
        .arg(QLatin1String(action), SlotName(slot))
        .arg(slot + 1)
        .arg(PatchCount);
}

// What a bank transfer that stopped at Failed had done by then; Done is "received" or "sent".
QString DoneBefore(const char* done, int failed) {
    const QLatin1String verb(done);
    if (failed == 0)
        return QStringLiteral("Nothing was %1; %2 failed.").arg(verb, SlotName(failed));
    if (failed == 1)
        return QStringLiteral("A1 was %1; %2 failed.").arg(verb, SlotName(failed));
    return QStringLiteral("A1 to %1 were %2; %3 failed.")
        .arg(SlotName(failed - 1), verb, SlotName(failed));
}

bool IsNoAnswer(const QString& error) {
    return error.startsWith(QStringLiteral("Invalid Patch"));
}

bool SameBank(const XBank& one, const XBank& other) {
    for (std::size_t slot = 0; slot < one.size(); ++slot) {
        if (one[slot].Data != other[slot].Data || one[slot].Name != other[slot].Name)
            return false;
    }
    return true;
}

} // namespace

// A synthesizer that does not answer is the most common trouble, so its error box offers the
// connection check, which runs once the transfer is over.
bool TEditorForm::ShowTransferError(const QString& error, const QString& detail) {
    const QString text = detail.isEmpty() ? error : error + QLatin1Char('\n') + detail;
    if (!IsNoAnswer(error)) {
        ShowError(text);
        return false;
    }
    return ShowErrorOffering(text, QStringLiteral("Check Connection"));
}

bool TEditorForm::PortsMissing() {
    const QString missing = XTransferSession::PortsText(*MidiSide);
    if (missing.isEmpty())
        return false;
    ShowError(missing);
    return true;
}

void TEditorForm::ReceiveBank() {
    if (!SavePrompt() || !XTransferSession::DevicesChosen(*Synthesizer) || PortsMissing())
        return;
    const XBank before = Synthesizer->Patches;
    XTransferSession session(*Synthesizer, *MidiSide, QStringLiteral("Receiving Bank"),
                             TransferHandler());
    bool checkConnection = false;
    // The first slot that fails, or a cancel, ends the loop; that slot and the slots after it
    // keep their old data.
    for (int slot = 0; slot < PatchCount; ++slot) {
        if (!session.ShowStep(StepText("Receiving Bank", slot)))
            break;
        session.ProgramChange(slot);
        session.Wait();
        if (session.Cancelled())
            break;
        session.Request(slot);
        if (!session.PollReply())
            return;
        if (session.Cancelled())
            break;
        const QString error = session.TakeReply(Synthesizer->Patches[slot], slot);
        if (error.isEmpty())
            continue;
        if (!session.SettleCancel())
            return;
        if (!session.Cancelled())
            checkConnection = ShowTransferError(error, DoneBefore("received", slot));
        break;
    }
    session.ProgramChange(CurrentIndex);
    session.End();
    ShowChangedBank(before);
    if (checkConnection)
        CheckConnection();
}

void TEditorForm::SendBank() {
    if (!XTransferSession::DevicesChosen(*Synthesizer) || PortsMissing())
        return;
    XTransferSession session(*Synthesizer, *MidiSide, QStringLiteral("Sending Bank"),
                             TransferHandler());
    for (int slot = 0; slot < PatchCount; ++slot) {
        if (!session.ShowStep(StepText("Sending Bank", slot)))
            break;
        session.ProgramChange(slot);
        session.Wait();
        if (session.Cancelled())
            break;
        if (const QString missing = XTransferSession::PortsText(*MidiSide); !missing.isEmpty()) {
            ShowError(missing + QLatin1Char('\n') + DoneBefore("sent", slot));
            break;
        }
        session.SendDump(Synthesizer->Patches[slot], slot);
    }
    session.ProgramChange(CurrentIndex);
}

// The edit buffer lands in the current patch, whose name stays.
void TEditorForm::ReceivePatch() {
    if (!XTransferSession::DevicesChosen(*Synthesizer) || PortsMissing())
        return;
    const XBank before = Synthesizer->Patches;
    XTransferSession session(*Synthesizer, *MidiSide, QStringLiteral("Receiving Patch"),
                             TransferHandler());
    session.ProgramChange(CurrentIndex);
    session.Request(EditBufferNumber);
    if (!session.PollReply())
        return;
    bool checkConnection = false;
    if (!session.Cancelled()) {
        const QString error = session.TakeReply(*CurrentPatch, EditBufferNumber);
        if (!error.isEmpty() && !session.SettleCancel())
            return;
        if (!error.isEmpty() && !session.Cancelled())
            checkConnection = ShowTransferError(error, QString());
    }
    session.End();
    ShowChangedBank(before);
    if (checkConnection)
        CheckConnection();
}

// The dump carries the current slot's number, so the synthesizer stores it in that memory
// rather than in its edit buffer.
void TEditorForm::SendCurrentPatch() {
    if (!XTransferSession::DevicesChosen(*Synthesizer) || PortsMissing())
        return;
    XTransferSession session(*Synthesizer, *MidiSide, QStringLiteral("Sending Patch"),
                             TransferHandler());
    session.SendDump(*CurrentPatch, CurrentIndex);
}

XTransferSession::TRunningHandler TEditorForm::TransferHandler() {
    return [this](bool running) { Busy.Set(running); };
}

void TEditorForm::FollowBusyState() {
    Busy.Follow([this](bool busy) {
        for (XButton* button : ActionButtons)
            button->setEnabled(!busy);
        for (XPatchButton* button : PatchButtons)
            button->setEnabled(!busy);
        BankTitle->setEnabled(!busy);
    });
}

bool TEditorForm::SlotClickAllowed() const {
    return !Busy.Busy() || MidiSide->Applying();
}

// A received patch or bank and an import are one step of the history each, and what came in
// is what a compare goes back to. Only a slot that came in changed marks the bank: a receive
// that failed at once, or brought what the bank held, leaves it as it was.
void TEditorForm::ShowChangedBank(const XBank& before) {
    if (!SameBank(Synthesizer->Patches, before)) {
        Synthesizer->Multi->Modified = true;
        UpdateModifiedMarker();
    }
    CommitHistoryStep();
    ComparePoints = Synthesizer->Patches;
    RefreshControls(true);
}
