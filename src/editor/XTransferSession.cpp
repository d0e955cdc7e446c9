/*
 * Runs the shared steps of a transfer by passing them to the MIDI side and pacing them with waits.
 * A caller sends a request, polls for the reply and then takes it. Each wait lets window events
 * through, and that is how a press of Cancel or a quit reaches the flags that the next step
 * checks.
 */
#include "editor/XTransferSession.h"

#include "editor/XEditorMidi.h"
#include "model/SoundDump.h"
#include "model/XSynthesizer.h"
#include "msgbox/TMsgBox.h"
#include "util/Clock.h"

#include <QCoreApplication>
#include <utility>

namespace {

std::span<const std::uint8_t> Bytes(const QByteArray& data) {
    return {reinterpret_cast<const std::uint8_t*>(data.constData()), std::size_t(data.size())};
}

} // namespace

XTransferSession::TRunningScope::TRunningScope(TRunningHandler handler)
    : Handler(std::move(handler)) {
    Handler(true);
}

XTransferSession::TRunningScope::~TRunningScope() {
    Handler(false);
}

// The progress box's callback holds this session's address and sets its cancel flag, so the
// session must stay where it was made and the flag must be initialised before the box.
XTransferSession::XTransferSession(const XSynthesizer& synthesizer, XEditorMidi& midi,
                                   const QString& progressText, TRunningHandler onRunning)
    : Running(std::move(onRunning)), Synthesizer(synthesizer), Midi(midi),
      Progress(ShowProgress(progressText, [this] { cancelRequested = true; })) {}

// Defined here, where TMsgBox is a complete type, as the unique_ptr needs it to delete the box.
XTransferSession::~XTransferSession() = default;

bool XTransferSession::DevicesChosen(const XSynthesizer& synthesizer) {
    return synthesizer.Input != 0 && synthesizer.Output != 0;
}

void XTransferSession::Wait() {
    if (cancelRequested)
        return;
    CurrentClock().Sleep(Synthesizer.SysExDelay);
    QCoreApplication::processEvents();
}

void XTransferSession::ProgramChange(int slot) {
    Midi.SendProgramChange(slot);
}

void XTransferSession::SendDump(const XPatch& patch, int number) {
    Midi.SendDump(patch, number);
}

void XTransferSession::Request(int number) {
    Midi.SendRequest(number);
}

// A quit asked for during the wait before the request counts as well: a synthesizer that
// answers at once would otherwise never let the poll wait, and the transfer would run on
// behind a closed window.
bool XTransferSession::PollReply() {
    if (QuitWatch.QuitRequested())
        return false;
    for (int poll = 0; poll < MaxPolls && Midi.SysExSize() == 0 && !cancelRequested; ++poll) {
        Wait();
        if (QuitWatch.QuitRequested())
            return false;
    }
    // Also reached when the polls ran out or the user cancelled, so true does not promise a reply.
    // With a SysExDelay of 100, ten waits sleep for about a second.
    return true;
}

QString XTransferSession::TakeReply(XPatch& patch, int number) {
    const QByteArray reply = Midi.TakeSysEx();
    switch (ValidateDump(Bytes(reply), patch, number)) {
    case XDumpResult::Valid:
        return {};
    case XDumpResult::BadChecksum:
        return InvalidChecksumText(number);
    default:
        return InvalidPatchText(number);
    }
}

// From here on ShowStep does nothing; the actions stay shut until the session is destroyed.
void XTransferSession::End() {
    Progress.reset();
}

void XTransferSession::ShowStep(const QString& text) {
    if (Progress)
        Progress->SetText(text);
}
