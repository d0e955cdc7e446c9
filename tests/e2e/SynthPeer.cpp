/*
 * Plays the synthesizer's side of the MIDI traffic. RtMidi calls Arrived, which passes each
 * message to Take to be recorded and, if it is a sound message, answered or stored. Tests look at
 * the same state through methods that take PeerMutex, and WaitFor sleeps until Arrived signals a
 * change.
 */
#include "SynthPeer.h"

#include "model/SoundDump.h"

#include <algorithm>

namespace {

void IgnoreRtMidiError(RtMidiError::Type, const std::string&, void*) {}

} // namespace

SynthPeer::SynthPeer(const std::string& clientName)
    : Client(clientName), Out(std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, clientName)),
      In(std::make_unique<RtMidiIn>(RtMidi::UNIX_JACK, clientName + " In")) {
    // No lock is needed yet, since no port is open to bring in messages.
    for (int index = 0; index < PatchCount; ++index)
        ResetPatch(Memories[index], index);
    ResetPatch(EditBuffer, 0);
    Out->setErrorCallback(&IgnoreRtMidiError);
    In->setErrorCallback(&IgnoreRtMidiError);
    // RtMidi drops SysEx by default, which would lose the requests and dumps.
    In->ignoreTypes(false, false, false);
    // Set before the port opens, so that no message arrives without a callback.
    In->setCallback(&Arrived, this);
    Out->openVirtualPort("out");
    In->openVirtualPort("in");
}

SynthPeer::~SynthPeer() {
    // The input goes first because its callback sends through Out.
    In.reset();
    Out.reset();
}

// Takes no lock itself, so the caller must hold PeerMutex. A number that is neither a memory nor
// the edit buffer throws std::out_of_range.
XPatch& SynthPeer::Slot(int number) {
    return number == EditBufferNumber ? EditBuffer : Memories.at(number);
}

std::array<std::uint8_t, PatchByteCount> SynthPeer::Memory(int number) const {
    std::lock_guard lock(PeerMutex);
    const XPatch& patch = number == EditBufferNumber ? EditBuffer : Memories.at(number);
    std::array<std::uint8_t, PatchByteCount> bytes{};
    std::copy_n(patch.Bytes(), PatchByteCount, bytes.begin());
    return bytes;
}

void SynthPeer::SetMemory(int number, const XPatch& patch) {
    std::lock_guard lock(PeerMutex);
    std::copy_n(patch.Bytes(), PatchByteCount, Slot(number).Bytes());
}

std::vector<SynthPeer::Message> SynthPeer::Received() const {
    std::lock_guard lock(PeerMutex);
    return Messages;
}

bool SynthPeer::WaitFor(const std::function<bool(const std::vector<Message>&)>& done,
                        std::chrono::milliseconds timeout) const {
    std::unique_lock lock(PeerMutex);
    // The condition is tested before sleeping, so messages already there count. It runs with
    // PeerMutex held and must not call Received or Memory, which lock it again.
    return Changed.wait_for(lock, timeout, [&] { return done(Messages); });
}

void SynthPeer::Arrived(double, std::vector<unsigned char>* bytes, void* peer) {
    auto& self = *static_cast<SynthPeer*>(peer);
    self.Take(Message(bytes->begin(), bytes->end()));
    self.Changed.notify_all();
}

// A request is answered from the input's own thread, as a synthesizer answers at once.
void SynthPeer::Take(const Message& incoming) {
    std::lock_guard lock(PeerMutex);
    Messages.push_back(incoming);
    const bool sound = incoming.size() > DumpNumberOffset && incoming[0] == 0xF0 &&
                       incoming[1] == 0x3E && incoming[2] == 0x19;
    if (!sound)
        return;
    const int number = incoming[DumpNumberOffset];
    // Such a number, 12 for instance, is recorded but gets no answer; Slot would throw on it.
    if (number >= PatchCount && number != EditBufferNumber)
        return;
    if (incoming[4] == 0x00) {
        const Message reply = BuildDump(Slot(number), number, 0);
        Out->sendMessage(reply.data(), reply.size());
    } else if (incoming[4] == 0x10) {
        ValidateDump(incoming, Slot(number), number);
    }
}
