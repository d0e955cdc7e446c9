#include "ScriptedSynth.h"

#include "editor/model/SoundDump.h"
#include "midi/InProcessMidiService.h"

namespace {

constexpr std::uint8_t MessageType = 4;
constexpr std::uint8_t RequestType = 0x00;
constexpr std::uint8_t DumpType = 0x10;

bool IsSoundMessage(const std::vector<std::uint8_t>& Message) {
    return Message.size() > DumpNumberOffset && Message[0] == 0xF0 && Message[1] == 0x3E &&
           Message[2] == 0x19;
}

} // namespace

ScriptedSynth::ScriptedSynth(InProcessMidiService& Service, int ToEditor, int FromEditor)
    : Service(Service), ToEditor(ToEditor), FromEditor(FromEditor) {
    for (int Slot = 0; Slot < PatchCount; ++Slot) {
        ResetPatch(Memories[Slot], Slot);
        // Every byte differs from the editor's default bank and from the other slots.
        for (int Byte = 0; Byte < PatchByteCount; ++Byte)
            Memories[Slot].Bytes()[Byte] = std::uint8_t(10 + Slot * 5 + Byte);
    }
    ResetPatch(EditBuffer, 0);
    for (int Byte = 0; Byte < PatchByteCount; ++Byte)
        EditBuffer.Bytes()[Byte] = std::uint8_t(100 + Byte);
}

void ScriptedSynth::Serve() {
    const auto Sent = Service.Sent(FromEditor);
    for (; Seen < Sent.size(); ++Seen)
        Take(Sent[Seen]);
    Service.WaitUntilDelivered();
}

std::vector<std::uint8_t> ScriptedSynth::Dump(int Number) const {
    return BuildDump(Number == EditBufferNumber ? EditBuffer : Memories[Number], Number, 0);
}

void ScriptedSynth::Take(const std::vector<std::uint8_t>& Message) {
    if (Message.size() == 2 && (Message[0] & 0xF0) == 0xC0) {
        Program = Message[1];
        return;
    }
    if (!IsSoundMessage(Message))
        return;
    const int Number = Message[DumpNumberOffset];
    if (Message[MessageType] == RequestType) {
        Answer(Number);
        return;
    }
    if (Message[MessageType] == DumpType)
        ValidateDump(Message, Number == EditBufferNumber ? EditBuffer : Memories.at(Number), -1);
}

void ScriptedSynth::Answer(int Number) {
    const auto Fault = Faults.find(Number);
    const TReply Reply = Fault == Faults.end() ? TReply::Dump : Fault->second;
    std::vector<std::uint8_t> Bytes = Dump(Number);
    switch (Reply) {
    case TReply::Silent:
        return;
    case TReply::Dump:
        break;
    case TReply::BadChecksum:
        Bytes[30] ^= 0x01;
        break;
    case TReply::Partial:
        Bytes.resize(Bytes.size() / 2);
        break;
    case TReply::Foreign:
        Bytes = {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};
        break;
    case TReply::OtherNumber:
        Bytes = BuildDump(Memories[Number], (Number + 1) % PatchCount, 0);
        break;
    }
    Service.Inject(ToEditor, std::move(Bytes));
}
