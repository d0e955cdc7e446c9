#include "MidiPeer.h"

#include <RtMidi.h>

namespace {

// The peer floods on purpose; a full output buffer is expected and not worth a line on stderr.
void IgnoreRtMidiError(RtMidiError::Type, const std::string&, void*) {}

} // namespace

MidiPeer::MidiPeer(const std::string& ClientName, bool EchoBack)
    : Client(ClientName), Echo(EchoBack),
      Out(std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, ClientName)),
      In(std::make_unique<RtMidiIn>(RtMidi::UNIX_JACK, ClientName + " In")) {
    Out->setErrorCallback(&IgnoreRtMidiError);
    In->setErrorCallback(&IgnoreRtMidiError);
    In->ignoreTypes(false, false, false);
    In->setCallback(&Arrived, this);
    Out->openVirtualPort("out");
    In->openVirtualPort("in");
}

MidiPeer::~MidiPeer() {
    Vanish();
}

void MidiPeer::Send(const Message& Bytes) {
    if (Out)
        Out->sendMessage(Bytes.data(), Bytes.size());
}

bool MidiPeer::WaitForMessages(std::size_t Count, std::chrono::milliseconds Timeout) {
    std::unique_lock Lock(ReceivedMutex);
    return ReceivedChanged.wait_for(Lock, Timeout, [&] { return Messages.size() >= Count; });
}

std::vector<MidiPeer::Message> MidiPeer::Received() const {
    std::lock_guard Lock(ReceivedMutex);
    return Messages;
}

void MidiPeer::Vanish() {
    In.reset();
    Out.reset();
}

void MidiPeer::Arrived(double, std::vector<unsigned char>* Bytes, void* Peer) {
    auto& Self = *static_cast<MidiPeer*>(Peer);
    if (Self.Echo)
        Self.Out->sendMessage(Bytes->data(), Bytes->size());
    {
        std::lock_guard Lock(Self.ReceivedMutex);
        Self.Messages.emplace_back(Bytes->begin(), Bytes->end());
    }
    Self.ReceivedChanged.notify_all();
}
