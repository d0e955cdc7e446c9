#pragma once

#include "corvanel-emu/Emulator.h"
#include "model/XPatch.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

class InProcessMidiService;
class JackPeerClient;

// How a SynthPeer behaves.
struct XSynthPeerOptions {
    // The emulator's channel and device number, and the faults it plays for every request.
    XEmulatorSettings Settings = {};
    // Sends each message straight back and answers nothing, as a MIDI thru cable would.
    bool Echo = false;
};

// The synthesizer on the far side of a test: the emulator's core (memories, edit buffer,
// program and control changes, answers to requests, stored dumps) on the in-process MIDI service
// or on two virtual ports of a JACK server. It records every message it is sent, and can answer
// the request for a chosen patch number with a fault instead of the dump.
//
//     SynthPeer Synth(*Service, 0, 0);   // answers what the editor sent when Serve is called
//     SynthPeer Peer("Strings");          // answers on its input's thread as soon as asked
class SynthPeer {
public:
    using Message = std::vector<std::uint8_t>;

    enum class TReply {
        Dump,
        Silent,
        BadChecksum,
        // The first half of the dump only.
        Partial,
        // Another maker's System Exclusive message.
        Foreign,
        // A valid dump carrying another patch number.
        OtherNumber,
    };

    using Options = XSynthPeerOptions;

    // On the in-process service: reads what was sent to its output device FromEditor and answers
    // at its input device ToEditor, only when Serve is called, so a test decides exactly when
    // the answer arrives.
    SynthPeer(InProcessMidiService& service, int toEditor, int fromEditor, Options options = {});
    // On the JACK server: an output and an input, each a client of its own.
    explicit SynthPeer(const std::string& clientName, Options options = {});
    ~SynthPeer();
    SynthPeer(const SynthPeer&) = delete;
    SynthPeer& operator=(const SynthPeer&) = delete;

    // The names under which the editor lists the peer's JACK ports.
    std::string OutputName() const { return Client + ":out"; }
    std::string InputName() const { return Client + " In:in"; }

    // Memories 0..11, and the edit buffer as 127.
    XPatch Memory(int number) const;
    void SetMemory(int number, const XPatch& patch);
    // How the request for Number is answered from now on; Dump unless set.
    void SetReply(int number, TReply reply);
    // The dump that the synthesizer sends for Number when it answers properly.
    Message Dump(int number) const;

    // Every message received, in order.
    std::vector<Message> Received() const;
    // Waits until Done holds for the messages received so far, or Timeout has passed.
    bool WaitFor(const std::function<bool(const std::vector<Message>&)>& done,
                 std::chrono::milliseconds timeout) const;
    // Waits until Count messages have arrived in all, or Timeout has passed.
    bool WaitForMessages(std::size_t count, std::chrono::milliseconds timeout) const;
    // The last program change received; -1 before the first.
    int Program() const;
    // The first patch number whose request went unanswered; -1 while every one was answered.
    int Unanswered() const;

    // Sends Bytes unasked, as the panel of a synthesizer does.
    void Send(const Message& bytes);
    // As Send; false when the message did not fit into the JACK output buffer and was not sent.
    bool TrySend(const Message& bytes);

    // On the in-process service: takes in what was sent since the last call and returns once
    // the answers are delivered.
    void Serve();
    // On JACK: closes both ports and leaves the server, as a synthesizer that is unplugged.
    void Vanish();

private:
    void Take(const Message& incoming);
    void Answer(std::span<const std::uint8_t> reply);
    bool Deliver(std::span<const std::uint8_t> bytes);

    const std::string Client;
    const Options Settings;
    InProcessMidiService* const Service = nullptr;
    const int ToEditor = 0;
    const int FromEditor = 0;
    std::size_t Seen = 0;

    XEmulator Synth;
    // Held while a message is taken in, so that a fault meets the answer to its own request.
    std::mutex TakeMutex;
    std::map<int, TReply> Replies; // guarded by TakeMutex
    int Asked = -1;                // guarded by TakeMutex: the request being answered
    bool AnswerSent = false;       // guarded by TakeMutex

    mutable std::mutex RecordMutex;
    mutable std::condition_variable Changed; // with RecordMutex
    std::vector<Message> Messages;           // guarded by RecordMutex
    int LastProgram = -1;                    // guarded by RecordMutex
    int FirstUnanswered = -1;                // guarded by RecordMutex

    // The output takes messages from one thread at a time.
    std::mutex OutMutex;
    std::unique_ptr<JackPeerClient> Out; // guarded by OutMutex
    // Declared last, so that its process callback stops before the members above go.
    std::unique_ptr<JackPeerClient> In;
};
