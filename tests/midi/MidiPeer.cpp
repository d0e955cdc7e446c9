/*
 * Puts a second MIDI client on the JACK server through RtMidi. Incoming messages reach a callback
 * on the input's thread, which may echo them, stores them under a mutex and wakes a waiting test.
 * Failed sends are noted in a flag by the error callback.
 */
#include "MidiPeer.h"

namespace {

// What the peer's input might report is of no interest to the tests; keep it off stderr.
void IgnoreRtMidiError(RtMidiError::Type, const std::string&, void*) {}

} // namespace

MidiPeer::MidiPeer(const std::string& clientName, bool echoBack)
    : Client(clientName), Echo(echoBack),
      Out(std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, clientName)),
      In(std::make_unique<RtMidiIn>(RtMidi::UNIX_JACK, clientName + " In")) {
    Out->setErrorCallback(&SendFailed, this);
    In->setErrorCallback(&IgnoreRtMidiError);
    // RtMidi drops SysEx, timing and active sensing messages by default.
    In->ignoreTypes(false, false, false);
    In->setCallback(&Arrived, this);
    Out->openVirtualPort("out");
    In->openVirtualPort("in");
}

MidiPeer::~MidiPeer() {
    Vanish();
}

void MidiPeer::Send(const Message& bytes) {
    TrySend(bytes);
}

bool MidiPeer::TrySend(const Message& bytes) {
    if (!Out)
        return false;
    // Cleared first, because SendFailed sets it during sendMessage.
    Refused = false;
    Out->sendMessage(bytes.data(), bytes.size());
    return !Refused;
}

void MidiPeer::SendFailed(RtMidiError::Type, const std::string&, void* peer) {
    static_cast<MidiPeer*>(peer)->Refused = true;
}

bool MidiPeer::WaitForMessages(std::size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(ReceivedMutex);
    return ReceivedChanged.wait_for(lock, timeout, [&] { return Messages.size() >= count; });
}

std::vector<MidiPeer::Message> MidiPeer::Received() const {
    std::lock_guard lock(ReceivedMutex);
    return Messages;
}

void MidiPeer::Vanish() {
    // The input goes first: its callback may still echo through Out.
    In.reset();
    Out.reset();
}

void MidiPeer::Arrived(double, std::vector<unsigned char>* bytes, void* peer) {
    auto& self = *static_cast<MidiPeer*>(peer);
    if (self.Echo)
        self.Out->sendMessage(bytes->data(), bytes->size());
    {
        // The lock is released before the notification, so a woken waiter can take it at once.
        std::lock_guard lock(self.ReceivedMutex);
        self.Messages.emplace_back(bytes->begin(), bytes->end());
    }
    self.ReceivedChanged.notify_all();
}
