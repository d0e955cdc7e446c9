#pragma once

#include "model/XPatch.h"

#include <RtMidi.h>
#include <array>
#include <atomic>
#include <memory>
#include <string>

// A synthesizer on real JACK MIDI ports that answers each sound request at once with the dump
// of its memory, or of its edit buffer for 127, as long as the patch number is below
// AnswerLimit. A request at or past the limit goes unanswered and is remembered, so that a test
// can act at the moment the editor starts waiting in vain. Memories are set before the editor
// asks; from then on only the peer's input thread reads them.
class AnsweringPeer {
public:
    explicit AnsweringPeer(const std::string& clientName, int answerLimit = 128);
    ~AnsweringPeer();
    AnsweringPeer(const AnsweringPeer&) = delete;
    AnsweringPeer& operator=(const AnsweringPeer&) = delete;

    // The names under which the editor lists the peer's ports.
    std::string OutputName() const { return Client + ":out"; }
    std::string InputName() const { return Client + " In:in"; }

    // The first request that went unanswered, or -1.
    int Unanswered() const { return FirstUnanswered; }
    int Answered() const { return AnswerCount; }
    // Closes both ports and leaves the server, as a synthesizer that is unplugged.
    void Vanish();

    std::array<XPatch, PatchCount> Memories{};
    XPatch EditBuffer;

private:
    static void Arrived(double, std::vector<unsigned char>* bytes, void* peer);
    void Answer(int number);

    const std::string Client;
    const int AnswerLimit;
    std::atomic<int> FirstUnanswered = -1;
    std::atomic<int> AnswerCount = 0;
    std::unique_ptr<RtMidiOut> Out;
    // Declared last, so that its input thread stops before the members above go.
    std::unique_ptr<RtMidiIn> In;
};
