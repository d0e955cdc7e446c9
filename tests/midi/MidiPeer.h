#pragma once

#include <RtMidi.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// A second, real MIDI client on the JACK server, beside the program: one virtual output that
// the program's input opens, and one virtual input that the program's output opens. What
// arrives is recorded, and with Echo also sent straight back.
class MidiPeer {
public:
    using Message = std::vector<std::uint8_t>;

    explicit MidiPeer(const std::string& clientName = "TestPeer", bool echo = false);
    ~MidiPeer();

    // The names under which the program lists the peer's ports; each port has a JACK client of
    // its own, for RtMidi makes one per port object.
    std::string OutputName() const { return Client + ":out"; }
    std::string InputName() const { return Client + " In:in"; }

    void Send(const Message& bytes);
    // As Send; false when the message did not fit into the output buffer and was not sent.
    bool TrySend(const Message& bytes);
    // Waits until Count messages have arrived in all, or Timeout has passed.
    bool WaitForMessages(std::size_t count, std::chrono::milliseconds timeout);
    std::vector<Message> Received() const;
    // Closes the peer's ports and leaves the server, as a program that quits.
    void Vanish();

private:
    static void Arrived(double, std::vector<unsigned char>* bytes, void* peer);
    static void SendFailed(RtMidiError::Type, const std::string&, void* peer);

    const std::string Client;
    const bool Echo;
    std::atomic<bool> Refused = false;
    mutable std::mutex ReceivedMutex;
    std::condition_variable ReceivedChanged; // with ReceivedMutex
    std::vector<Message> Messages;           // guarded by ReceivedMutex
    std::unique_ptr<RtMidiOut> Out;
    // Declared last, so that its input thread stops before the members above go.
    std::unique_ptr<RtMidiIn> In;
};
