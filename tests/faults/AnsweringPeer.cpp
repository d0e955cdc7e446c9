/*
 * Answers sound requests inside RtMidi's input callback. Arrived drops whatever is not an exact
 * request, and Answer either sends the matching dump or records the number it left unanswered.
 */
#include "AnsweringPeer.h"

#include "model/SoundDump.h"

namespace {

// The peer's own complaints, a full buffer after the server went away included, are of no
// interest to the tests.
void IgnoreRtMidiError(RtMidiError::Type, const std::string&, void*) {}

bool IsRequest(const std::vector<unsigned char>& bytes) {
    if (bytes.size() != RequestSize)
        return false;
    // Rebuilt from the message's own number and device, so a request to any device passes if its
    // other bytes are right. The size check above keeps both indexes in range.
    const std::vector<std::uint8_t> expected = BuildRequest(bytes[DumpNumberOffset], bytes[3]);
    return std::equal(bytes.begin(), bytes.end(), expected.begin());
}

} // namespace

AnsweringPeer::AnsweringPeer(const std::string& clientName, int limit)
    : Client(clientName), AnswerLimit(limit),
      Out(std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, clientName)),
      In(std::make_unique<RtMidiIn>(RtMidi::UNIX_JACK, clientName + " In")) {
    Out->setErrorCallback(&IgnoreRtMidiError);
    In->setErrorCallback(&IgnoreRtMidiError);
    In->ignoreTypes(false, false, false);
    In->setCallback(&Arrived, this);
    Out->openVirtualPort("out");
    In->openVirtualPort("in");
}

AnsweringPeer::~AnsweringPeer() {
    Vanish();
}

void AnsweringPeer::Vanish() {
    // The input goes first, so that no callback can use Out once it is gone. A second call finds
    // both pointers empty and does nothing.
    In.reset();
    Out.reset();
}

void AnsweringPeer::Arrived(double, std::vector<unsigned char>* bytes, void* peer) {
    if (IsRequest(*bytes))
        static_cast<AnsweringPeer*>(peer)->Answer((*bytes)[DumpNumberOffset]);
}

void AnsweringPeer::Answer(int number) {
    if (number >= AnswerLimit) {
        int none = -1;
        // Replaces only -1, so later requests leave the first number in place.
        FirstUnanswered.compare_exchange_strong(none, number);
        return;
    }
    const XPatch& patch = number == EditBufferNumber ? EditBuffer : Memories[number];
    const std::vector<std::uint8_t> dump = BuildDump(patch, number, 0);
    Out->sendMessage(dump.data(), dump.size());
    ++AnswerCount;
}
