/*
 * Checks the MIDI connection by requesting the synthesizer's edit buffer and listening for a fixed
 * time to what comes back. ListenToConnection gathers the trace and has it judged; CheckConnection
 * shows the verdict and may take over the device number that replied. The transfer session ends as
 * listening returns, before a box comes up.
 */
#include "editor/TEditorForm.h"
#include "editor/XConnectionCheck.h"
#include "editor/XEditorMidi.h"
#include "editor/XTransferSession.h"
#include "interface/services/Modal.h"
#include "model/SoundDump.h"
#include "model/XSynthesizer.h"
#include "util/Clock.h"

#include <QCoreApplication>
#include <utility>

namespace {

constexpr int CheckMilliseconds = 1000;
constexpr int CheckStep = 50;

// Short messages are counted instead of applied while the check listens, so it changes no
// patch; the window's own handler comes back on every way out.
class XListening {
public:
    XListening(XEditorMidi& midi, XConnectionTrace& trace)
        : Midi(midi), Saved(std::exchange(midi.OnShortMessage, [&trace](const TShortMessage& m) {
              trace.ShortStatuses.push_back(m.Status);
          })) {}
    ~XListening() { Midi.OnShortMessage = std::move(Saved); }
    XListening(const XListening&) = delete;
    XListening& operator=(const XListening&) = delete;

private:
    XEditorMidi& Midi;
    std::function<void(const TShortMessage&)> Saved;
};

} // namespace

XConnectionVerdict TEditorForm::ListenToConnection() {
    XEditorMidi& midi = *MidiSide;
    const XPortState input = PortStateOf(midi, XDeviceSetting::Input);
    const XPortState output = PortStateOf(midi, XDeviceSetting::Output);
    // The request needs the output and the reply the input, so with either closed the verdict
    // comes at once and nothing is sent.
    if (!input.Open || !output.Open)
        return NoPortsVerdict(input, output);
    XTransferSession session(*Synthesizer, midi, QStringLiteral("Checking Connection"),
                             TransferHandler());
    XConnectionTrace trace;
    // Declared after the trace, so it is destroyed first and the counting handler is gone before
    // the trace it writes to.
    const XListening listening(midi, trace);
    midi.SendRequest(EditBufferNumber);
    Clock& clock = CurrentClock();
    const std::int64_t start = clock.TickCount();
    // Runs the full second, in about 20 rounds of 50 ms, even when a reply comes early.
    while (clock.TickCount() - start < CheckMilliseconds) {
        clock.Sleep(CheckStep);
        QCoreApplication::processEvents();
    }
    trace.SysEx = midi.TakeSysEx();
    return JudgeConnection(trace, BuildRequest(EditBufferNumber, Synthesizer->DeviceID),
                           Synthesizer->DeviceID);
}

// A reply of another device number offers that number as the Device ID.
void TEditorForm::CheckConnection() {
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
    // Reached only after a yes; the number changes first, so the refresh and the save both work
    // from the new one.
    Synthesizer->DeviceID = verdict.ReplyDevice;
    RefreshControls(false);
    SaveSettings();
}
