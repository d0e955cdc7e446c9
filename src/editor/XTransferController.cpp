#include "editor/XTransferController.h"

#include "editor/ITransferView.h"
#include "editor/XConnectionCheck.h"
#include "editor/XEditorMidi.h"
#include "editor/XTransferSession.h"
#include "interface/services/Modal.h"
#include "model/SoundDump.h"
#include "model/XSynthesizer.h"
#include "msgbox/TMsgBox.h"
#include "util/Clock.h"

#include <QCoreApplication>
#include <utility>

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

constexpr int CheckMilliseconds = 1000;
constexpr int CheckStep = 50;

// Short messages are counted instead of applied while the check listens, so it changes no
// patch; the window's own handler comes back on every way out.
class XListening {
public:
    XListening(XEditorMidi& midi, XConnectionTrace& trace)
        : Midi(midi), Saved(std::exchange(midi.OnShortMessage, [&trace](const ShortMessage& m) {
              trace.ShortStatuses.push_back(m.Status());
          })) {}
    ~XListening() { Midi.OnShortMessage = std::move(Saved); }
    XListening(const XListening&) = delete;
    XListening& operator=(const XListening&) = delete;

private:
    XEditorMidi& Midi;
    std::function<void(const ShortMessage&)> Saved;
};

} // namespace

XTransferController::XTransferController(XSynthesizer& synthesizer, XEditorMidi& midi,
                                         ITransferView& view)
    : Synthesizer(synthesizer), Midi(midi), View(view) {}

// A synthesizer that does not answer is the most common trouble, so its error box offers the
// connection check, which runs once the transfer is over.
bool XTransferController::ShowTransferError(const QString& error, const QString& detail) {
    const QString text = detail.isEmpty() ? error : error + QLatin1Char('\n') + detail;
    if (!IsNoAnswer(error)) {
        ShowError(text);
        return false;
    }
    return ShowErrorOffering(text, QStringLiteral("Check Connection"));
}

bool XTransferController::PortsMissing() {
    const QString missing = XTransferSession::PortsText(Midi);
    if (missing.isEmpty())
        return false;
    ShowError(missing);
    return true;
}

void XTransferController::ReceiveBank() {
    if (!View.MayReplaceBank() || !XTransferSession::DevicesChosen(Synthesizer) || PortsMissing())
        return;
    const XBank before = Synthesizer.Patches;
    XTransferSession session(Synthesizer, Midi, QStringLiteral("Receiving Bank"), RunningHandler());
    bool checkConnection = false;
    int received = 0;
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
        const QString error = session.TakeReply(Synthesizer.Patches[slot], slot);
        if (error.isEmpty()) {
            received = slot + 1;
            continue;
        }
        if (!session.SettleCancel())
            return;
        if (!session.Cancelled())
            checkConnection = ShowTransferError(error, DoneBefore("received", slot));
        break;
    }
    session.ProgramChange(View.CurrentSlot());
    session.End();
    View.MemoriesCarried(0, received);
    View.ShowChangedBank(before);
    if (checkConnection)
        CheckConnectionNow();
}

void XTransferController::SendBank() {
    if (!XTransferSession::DevicesChosen(Synthesizer) || PortsMissing())
        return;
    XTransferSession session(Synthesizer, Midi, QStringLiteral("Sending Bank"), RunningHandler());
    int sent = 0;
    for (int slot = 0; slot < PatchCount; ++slot) {
        if (!session.ShowStep(StepText("Sending Bank", slot)))
            break;
        session.ProgramChange(slot);
        session.Wait();
        if (session.Cancelled())
            break;
        if (const QString missing = XTransferSession::PortsText(Midi); !missing.isEmpty()) {
            ShowError(missing + QLatin1Char('\n') + DoneBefore("sent", slot));
            break;
        }
        session.SendDump(Synthesizer.Patches[slot], slot);
        sent = slot + 1;
    }
    session.ProgramChange(View.CurrentSlot());
    // A send that stopped before the current slot left the synthesizer's old memory there, which
    // the program change has just loaded: the edit buffer gets the patch the editor shows.
    if (View.CurrentSlot() >= sent)
        session.SendDump(View.CurrentSlotPatch(), EditBufferNumber);
    View.MemoriesCarried(0, sent);
}

// The edit buffer lands in the current patch, whose name stays.
void XTransferController::ReceivePatch() {
    if (!XTransferSession::DevicesChosen(Synthesizer) || PortsMissing())
        return;
    const XBank before = Synthesizer.Patches;
    XTransferSession session(Synthesizer, Midi, QStringLiteral("Receiving Patch"),
                             RunningHandler());
    session.ProgramChange(View.CurrentSlot());
    session.Request(EditBufferNumber);
    if (!session.PollReply())
        return;
    bool checkConnection = false;
    if (!session.Cancelled()) {
        const QString error = session.TakeReply(View.CurrentSlotPatch(), EditBufferNumber);
        if (!error.isEmpty() && !session.SettleCancel())
            return;
        if (!error.isEmpty() && !session.Cancelled())
            checkConnection = ShowTransferError(error, QString());
    }
    session.End();
    View.ShowChangedBank(before);
    if (checkConnection)
        CheckConnectionNow();
}

// The dump carries the current slot's number, so the synthesizer stores it in that memory
// rather than in its edit buffer.
void XTransferController::SendCurrentPatch() {
    if (!XTransferSession::DevicesChosen(Synthesizer) || PortsMissing())
        return;
    XTransferSession session(Synthesizer, Midi, QStringLiteral("Sending Patch"), RunningHandler());
    session.SendDump(View.CurrentSlotPatch(), View.CurrentSlot());
    View.MemoriesCarried(View.CurrentSlot(), View.CurrentSlot() + 1);
}

XTransferSession::TRunningHandler XTransferController::RunningHandler() {
    return [this](bool running) { BusyState.Set(running); };
}

std::optional<XPatch> XTransferController::ReceiveEditBuffer() {
    if (Busy() || !XTransferSession::DevicesChosen(Synthesizer))
        return std::nullopt;
    XTransferSession session(Synthesizer, Midi, QStringLiteral("Receiving Edit Buffer"),
                             RunningHandler());
    session.Request(EditBufferNumber);
    if (!session.PollReply() || session.Cancelled())
        return std::nullopt;
    XPatch patch = View.CurrentSlotPatch();
    const QString error = session.TakeReply(patch, EditBufferNumber);
    session.End();
    if (!error.isEmpty()) {
        ShowTransferError(error, QString());
        return std::nullopt;
    }
    return patch;
}

XConnectionVerdict XTransferController::ListenToConnection() {
    const XPortState input = PortStateOf(Midi, XDeviceSetting::Input);
    const XPortState output = PortStateOf(Midi, XDeviceSetting::Output);
    if (!input.Open || !output.Open)
        return NoPortsVerdict(input, output);
    XTransferSession session(Synthesizer, Midi, QStringLiteral("Checking Connection"),
                             RunningHandler());
    XConnectionTrace trace;
    const XListening listening(Midi, trace);
    Midi.SendRequest(EditBufferNumber);
    Clock& clock = CurrentClock();
    const std::int64_t start = clock.TickCount();
    while (clock.TickCount() - start < CheckMilliseconds) {
        clock.Sleep(CheckStep);
        QCoreApplication::processEvents();
    }
    trace.SysEx = Midi.TakeSysEx();
    return JudgeConnection(trace, BuildRequest(EditBufferNumber, Synthesizer.DeviceID),
                           Synthesizer.DeviceID);
}

void XTransferController::CheckConnection() {
    if (!Busy())
        CheckConnectionNow();
}

// A reply of another device number offers that number as the Device ID.
void XTransferController::CheckConnectionNow() {
    const XConnectionVerdict verdict = ListenToConnection();
    if (verdict.Answer == XConnectionAnswer::Works) {
        Modal::Current().ShowInformation(verdict.Text);
        return;
    }
    if (verdict.Answer != XConnectionAnswer::OtherDevice) {
        Modal::Current().ShowMessage(verdict.Text);
        return;
    }
    const QString question =
        verdict.Text + QStringLiteral(" Set Device ID to %1?").arg(verdict.ReplyDevice);
    if (!Modal::Current().AskYesNo(question))
        return;
    Synthesizer.DeviceID = verdict.ReplyDevice;
    View.DeviceIdChanged();
}
