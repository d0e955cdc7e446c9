#include "editor/XTransfer.h"

#include "editor/ChannelMessages.h"
#include "editor/SysExCollector.h"
#include "editor/model/SoundDump.h"
#include "editor/model/XSynthesizer.h"
#include "midi/TMidiOutput.h"
#include "util/Clock.h"

#include <QCoreApplication>

namespace {

std::span<const std::uint8_t> Bytes(const QByteArray& Data) {
    return {reinterpret_cast<const std::uint8_t*>(Data.constData()), std::size_t(Data.size())};
}

} // namespace

XTransfer::XTransfer(XSynthesizer& Synthesizer, TMidiOutput& MidiOut, SysExCollector& SysExReceived)
    : Synthesizer(Synthesizer), MidiOut(MidiOut), SysExReceived(SysExReceived) {}

bool XTransfer::DevicesChosen(const XSynthesizer& Synthesizer) {
    return Synthesizer.Input != 0 && Synthesizer.Output != 0;
}

void XTransfer::Wait() {
    CurrentClock().Sleep(Synthesizer.SysExDelay);
    QCoreApplication::processEvents();
}

void XTransfer::ProgramChange(int Slot) {
    SendProgramChange(MidiOut, Synthesizer, Slot);
}

void XTransfer::Request(int Number) {
    SysExReceived.Clear();
    MidiOut.SendLong(BuildRequest(Number, Synthesizer.DeviceID));
}

// A quit asked for during the wait before the request counts as well: a synthesizer that
// answers at once would otherwise never let the poll wait, and the transfer would run on
// behind a closed window.
bool XTransfer::PollReply() {
    if (QuitWatch.QuitRequested())
        return false;
    for (int Poll = 0; Poll < MaxPolls && SysExReceived.Size() == 0; ++Poll) {
        Wait();
        if (QuitWatch.QuitRequested())
            return false;
    }
    return true;
}

QString XTransfer::TakeReply(XPatch& Patch, int Number) {
    const QByteArray Reply = SysExReceived.Take();
    switch (ValidateDump(Bytes(Reply), Patch, Number)) {
    case XDumpResult::Valid:
        return {};
    case XDumpResult::BadChecksum:
        return InvalidChecksumText(Number);
    default:
        return InvalidPatchText(Number);
    }
}
