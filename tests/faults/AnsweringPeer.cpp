#include "AnsweringPeer.h"

#include "editor/model/SoundDump.h"

namespace {

// The peer's own complaints, a full buffer after the server went away included, are of no
// interest to the tests.
void IgnoreRtMidiError(RtMidiError::Type, const std::string&, void*) {}

bool IsRequest(const std::vector<unsigned char>& Bytes) {
    if (Bytes.size() != RequestSize)
        return false;
    const std::vector<std::uint8_t> Expected = BuildRequest(Bytes[DumpNumberOffset], Bytes[3]);
    return std::equal(Bytes.begin(), Bytes.end(), Expected.begin());
}

} // namespace

AnsweringPeer::AnsweringPeer(const std::string& ClientName, int Limit)
    : Client(ClientName), AnswerLimit(Limit),
      Out(std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, ClientName)),
      In(std::make_unique<RtMidiIn>(RtMidi::UNIX_JACK, ClientName + " In")) {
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
    In.reset();
    Out.reset();
}

void AnsweringPeer::Arrived(double, std::vector<unsigned char>* Bytes, void* Peer) {
    if (IsRequest(*Bytes))
        static_cast<AnsweringPeer*>(Peer)->Answer((*Bytes)[DumpNumberOffset]);
}

void AnsweringPeer::Answer(int Number) {
    if (Number >= AnswerLimit) {
        int None = -1;
        FirstUnanswered.compare_exchange_strong(None, Number);
        return;
    }
    const XPatch& Patch = Number == EditBufferNumber ? EditBuffer : Memories[Number];
    const std::vector<std::uint8_t> Dump = BuildDump(Patch, Number, 0);
    Out->sendMessage(Dump.data(), Dump.size());
    ++AnswerCount;
}
