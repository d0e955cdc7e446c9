/*
 * Plays the synthesizer's part in a MIDI conversation, driven entirely by calls to Serve. Serve
 * passes each message not yet seen to Take, which records program changes, stores incoming dumps
 * and hands requests to Answer. Answer builds the dump, damages it if a fault is set for that
 * number, and injects it into the editor's input.
 */
#include "ScriptedSynth.h"

#include "model/SoundDump.h"
#include "support/InProcessMidiService.h"

namespace {

constexpr std::uint8_t MessageType = 4;
constexpr std::uint8_t RequestType = 0x00;
constexpr std::uint8_t DumpType = 0x10;

// The length test comes first so that the header bytes are read only when they exist.
bool IsSoundMessage(const std::vector<std::uint8_t>& message) {
    return message.size() > DumpNumberOffset && message[0] == 0xF0 && message[1] == 0x3E &&
           message[2] == 0x19;
}

} // namespace

ScriptedSynth::ScriptedSynth(InProcessMidiService& service, int toEditor, int fromEditor)
    : Service(service), ToEditor(toEditor), FromEditor(fromEditor) {
    for (int slot = 0; slot < PatchCount; ++slot) {
        ResetPatch(Memories[slot], slot);
        // Every byte differs from the editor's default bank and from the other slots.
        for (int byte = 0; byte < PatchByteCount; ++byte)
            Memories[slot].Bytes()[byte] = std::uint8_t(10 + slot * 5 + byte);
    }
    ResetPatch(EditBuffer, 0);
    // Starts at 100, above the 65 that the last slot has in its first byte, so the edit buffer
    // cannot be mistaken for a memory.
    for (int byte = 0; byte < PatchByteCount; ++byte)
        EditBuffer.Bytes()[byte] = std::uint8_t(100 + byte);
}

void ScriptedSynth::Serve() {
    // Sent returns the full history, and Seen remembers how far it has been handled. Messages that
    // arrive after this call wait for the next Serve.
    const auto sent = Service.Sent(FromEditor);
    for (; Seen < sent.size(); ++Seen)
        Take(sent[Seen]);
    Service.WaitUntilDelivered();
}

std::vector<std::uint8_t> ScriptedSynth::Dump(int number) const {
    return BuildDump(number == EditBufferNumber ? EditBuffer : Memories[number], number, 0);
}

void ScriptedSynth::Take(const std::vector<std::uint8_t>& message) {
    // The channel is ignored: 0xC3 0x05 sets Program to 5 just as 0xC0 0x05 does.
    if (message.size() == 2 && (message[0] & 0xF0) == 0xC0) {
        Program = message[1];
        return;
    }
    if (!IsSoundMessage(message))
        return;
    const int number = message[DumpNumberOffset];
    if (message[MessageType] == RequestType) {
        Answer(number);
        return;
    }
    if (message[MessageType] == DumpType)
        ValidateDump(message, number == EditBufferNumber ? EditBuffer : Memories.at(number), -1);
}

void ScriptedSynth::Answer(int number) {
    // A fault stays in the map, so it applies to every request for that number until the test
    // removes it.
    const auto fault = Faults.find(number);
    const TReply reply = fault == Faults.end() ? TReply::Dump : fault->second;
    std::vector<std::uint8_t> bytes = Dump(number);
    switch (reply) {
    case TReply::Silent:
        return;
    case TReply::Dump:
        break;
    case TReply::BadChecksum:
        bytes[30] ^= 0x01;
        break;
    case TReply::Partial:
        bytes.resize(bytes.size() / 2);
        break;
    case TReply::Foreign:
        bytes = {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};
        break;
    case TReply::OtherNumber:
        // Slot 11 wraps round to 0, so the wrong number is still that of a real slot.
        bytes = BuildDump(Memories[number], (number + 1) % PatchCount, 0);
        break;
    }
    Service.Inject(ToEditor, std::move(bytes));
}
