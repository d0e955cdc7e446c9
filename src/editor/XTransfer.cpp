#include "editor/XTransfer.h"

#include "editor/ChannelMessages.h"
#include "editor/SysExCollector.h"
#include "model/SoundDump.h"
#include "model/XSynthesizer.h"
#include "midi/TMidiOutput.h"
#include "util/Clock.h"

#include <QCoreApplication>

namespace {

std::span<const std::uint8_t> Bytes(const QByteArray& data) {
    return {reinterpret_cast<const std::uint8_t*>(data.constData()), std::size_t(data.size())};
}

} // namespace

XTransfer::XTransfer(XSynthesizer& synthesizer, TMidiOutput& midiOut, SysExCollector& sysExReceived)
    : Synthesizer(synthesizer), MidiOut(midiOut), SysExReceived(sysExReceived) {}

bool XTransfer::DevicesChosen(const XSynthesizer& synthesizer) {
    return synthesizer.Input != 0 && synthesizer.Output != 0;
}

void XTransfer::Wait() {
    CurrentClock().Sleep(Synthesizer.SysExDelay);
    QCoreApplication::processEvents();
}

void XTransfer::ProgramChange(int slot) {
    SendProgramChange(MidiOut, Synthesizer, slot);
}

void XTransfer::Request(int number) {
    SysExReceived.Clear();
    MidiOut.SendLong(BuildRequest(number, Synthesizer.DeviceID));
}

// A quit asked for during the wait before the request counts as well: a synthesizer that
// answers at once would otherwise never let the poll wait, and the transfer would run on
// behind a closed window.
bool XTransfer::PollReply() {
    if (QuitWatch.QuitRequested())
        return false;
    for (int poll = 0; poll < MaxPolls && SysExReceived.Size() == 0; ++poll) {
        Wait();
        if (QuitWatch.QuitRequested())
            return false;
    }
    return true;
}

QString XTransfer::TakeReply(XPatch& patch, int number) {
    const QByteArray reply = SysExReceived.Take();
    switch (ValidateDump(Bytes(reply), patch, number)) {
    case XDumpResult::Valid:
        return {};
    case XDumpResult::BadChecksum:
        return InvalidChecksumText(number);
    default:
        return InvalidPatchText(number);
    }
}
