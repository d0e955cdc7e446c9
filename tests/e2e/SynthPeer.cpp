#include "SynthPeer.h"

#include "editor/model/SoundDump.h"

#include <algorithm>

namespace {

void IgnoreRtMidiError(RtMidiError::Type, const std::string&, void*) {}

} // namespace

SynthPeer::SynthPeer(const std::string& ClientName)
    : Client(ClientName), Out(std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, ClientName)),
      In(std::make_unique<RtMidiIn>(RtMidi::UNIX_JACK, ClientName + " In")) {
    for (int Index = 0; Index < PatchCount; ++Index)
        ResetPatch(Memories[Index], Index);
    ResetPatch(EditBuffer, 0);
    Out->setErrorCallback(&IgnoreRtMidiError);
    In->setErrorCallback(&IgnoreRtMidiError);
    In->ignoreTypes(false, false, false);
    In->setCallback(&Arrived, this);
    Out->openVirtualPort("out");
    In->openVirtualPort("in");
}

SynthPeer::~SynthPeer() {
    In.reset();
    Out.reset();
}

XPatch& SynthPeer::Slot(int Number) {
    return Number == EditBufferNumber ? EditBuffer : Memories.at(Number);
}

std::array<std::uint8_t, PatchByteCount> SynthPeer::Memory(int Number) const {
    std::lock_guard Lock(PeerMutex);
    const XPatch& Patch = Number == EditBufferNumber ? EditBuffer : Memories.at(Number);
    std::array<std::uint8_t, PatchByteCount> Bytes{};
    std::copy_n(Patch.Bytes(), PatchByteCount, Bytes.begin());
    return Bytes;
}

void SynthPeer::SetMemory(int Number, const XPatch& Patch) {
    std::lock_guard Lock(PeerMutex);
    std::copy_n(Patch.Bytes(), PatchByteCount, Slot(Number).Bytes());
}

std::vector<SynthPeer::Message> SynthPeer::Received() const {
    std::lock_guard Lock(PeerMutex);
    return Messages;
}

bool SynthPeer::WaitFor(const std::function<bool(const std::vector<Message>&)>& Done,
                        std::chrono::milliseconds Timeout) const {
    std::unique_lock Lock(PeerMutex);
    return Changed.wait_for(Lock, Timeout, [&] { return Done(Messages); });
}

void SynthPeer::Arrived(double, std::vector<unsigned char>* Bytes, void* Peer) {
    auto& Self = *static_cast<SynthPeer*>(Peer);
    Self.Take(Message(Bytes->begin(), Bytes->end()));
    Self.Changed.notify_all();
}

// A request is answered from the input's own thread, as a synthesizer answers at once.
void SynthPeer::Take(const Message& Incoming) {
    std::lock_guard Lock(PeerMutex);
    Messages.push_back(Incoming);
    const bool Sound = Incoming.size() > DumpNumberOffset && Incoming[0] == 0xF0 &&
                       Incoming[1] == 0x3E && Incoming[2] == 0x19;
    if (!Sound)
        return;
    const int Number = Incoming[DumpNumberOffset];
    if (Number >= PatchCount && Number != EditBufferNumber)
        return;
    if (Incoming[4] == 0x00) {
        const Message Reply = BuildDump(Slot(Number), Number, 0);
        Out->sendMessage(Reply.data(), Reply.size());
    } else if (Incoming[4] == 0x10) {
        ValidateDump(Incoming, Slot(Number), Number);
    }
}
