#pragma once

#include "model/XPatch.h"

#include <RtMidi.h>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// A synthesizer on real JACK MIDI ports: it answers each sound request at once with the dump
// of its memory or edit buffer, stores the dumps it is sent, and records every message.
class SynthPeer {
public:
    using Message = std::vector<std::uint8_t>;

    explicit SynthPeer(const std::string& clientName);
    ~SynthPeer();
    SynthPeer(const SynthPeer&) = delete;
    SynthPeer& operator=(const SynthPeer&) = delete;

    // The names under which the editor lists the peer's ports.
    std::string OutputName() const { return Client + ":out"; }
    std::string InputName() const { return Client + " In:in"; }

    // Memories 0..11, and the edit buffer as 127.
    std::array<std::uint8_t, PatchByteCount> Memory(int number) const;
    void SetMemory(int number, const XPatch& patch);
    std::vector<Message> Received() const;
    // Waits until Done holds for the messages received so far, or Timeout has passed.
    bool WaitFor(const std::function<bool(const std::vector<Message>&)>& done,
                 std::chrono::milliseconds timeout) const;

private:
    static void Arrived(double, std::vector<unsigned char>* bytes, void* peer);
    void Take(const Message& incoming);
    XPatch& Slot(int number);

    const std::string Client;
    mutable std::mutex PeerMutex;
    mutable std::condition_variable Changed; // with PeerMutex
    std::array<XPatch, PatchCount> Memories; // guarded by PeerMutex
    XPatch EditBuffer;                       // guarded by PeerMutex
    std::vector<Message> Messages;           // guarded by PeerMutex
    std::unique_ptr<RtMidiOut> Out;
    // Declared last, so that its input thread stops before the members above go.
    std::unique_ptr<RtMidiIn> In;
};
