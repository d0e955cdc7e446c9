#include "MidiPeer.h"

namespace {

// What the peer's input might report is of no interest to the tests; keep it off stderr.
void IgnoreRtMidiError(RtMidiError::Type, const std::string&, void*) {}

} // namespace

MidiPeer::MidiPeer(const std::string& ClientName, bool EchoBack)
    : Client(ClientName), Echo(EchoBack),
      Out(std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, ClientName)),
      In(std::make_unique<RtMidiIn>(RtMidi::UNIX_JACK, ClientName + " In")) {
    Out->setErrorCallback(&SendFailed, this);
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
    TrySend(Bytes);
}

bool MidiPeer::TrySend(const Message& Bytes) {
    if (!Out)
        return false;
    Refused = false;
    Out->sendMessage(Bytes.data(), Bytes.size());
    return !Refused;
}

void MidiPeer::SendFailed(RtMidiError::Type, const std::string&, void* Peer) {
    static_cast<MidiPeer*>(Peer)->Refused = true;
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
