#include "editor/model/SysExFile.h"

#include "editor/model/SoundDump.h"
#include "editor/model/XSynthesizer.h"
#include "util/FileBytes.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

void CheckSlot(int Index) {
    if (Index < 0 || Index >= PatchCount)
        throw std::out_of_range("The current slot " + std::to_string(Index) + " is not 0 to 11");
}

// The slot a valid dump goes to, or -1 when the bank has none for its number.
int TargetSlot(int Number, int CurrentIndex) {
    if (Number == EditBufferNumber)
        return CurrentIndex;
    return Number < PatchCount ? Number : -1;
}

// Returns false when the message stops the import.
bool TakeMessage(XSynthesizer& Synthesizer, std::span<const std::uint8_t> Message, int CurrentIndex,
                 XImportResult& Result) {
    XPatch Received;
    const XDumpResult Check = ValidateDump(Message, Received, -1);
    const int Number = Message.size() > DumpNumberOffset ? Message[DumpNumberOffset] : -1;
    if (Check == XDumpResult::BadChecksum) {
        Result.Stopped = true;
        Result.ErrorText = InvalidChecksumText(Number);
        return false;
    }
    const int Slot = Check == XDumpResult::Valid ? TargetSlot(Number, CurrentIndex) : -1;
    if (Slot < 0) {
        ++Result.Skipped;
        return true;
    }
    XPatch& Patch = Synthesizer.Patches[Slot];
    ResetPatch(Patch, Slot);
    std::copy_n(Received.Bytes(), PatchByteCount, Patch.Bytes());
    ++Result.Imported;
    return true;
}

QByteArray ToByteArray(const std::vector<std::uint8_t>& Message) {
    return QByteArray(reinterpret_cast<const char*>(Message.data()),
                      static_cast<qsizetype>(Message.size()));
}

} // namespace

XImportResult ImportSysEx(XSynthesizer& Synthesizer, const QByteArray& Data, int CurrentIndex) {
    CheckSlot(CurrentIndex);
    XImportResult Result;
    const auto* Next = reinterpret_cast<const std::uint8_t*>(Data.constData());
    const auto* End = Next + Data.size();
    while (Next < End) {
        const auto* Stop = static_cast<const std::uint8_t*>(
            std::memchr(Next, 0xF7, static_cast<std::size_t>(End - Next)));
        if (Stop == nullptr)
            break;
        const std::span<const std::uint8_t> Message(Next, Stop + 1);
        Next = Stop + 1;
        if (!TakeMessage(Synthesizer, Message, CurrentIndex, Result))
            break;
    }
    return Result;
}

XImportResult ImportSysExFile(XSynthesizer& Synthesizer, const QString& Path, int CurrentIndex) {
    CheckSlot(CurrentIndex);
    return ImportSysEx(Synthesizer, ReadFileBytes(Path), CurrentIndex);
}

QByteArray ExportBank(const XSynthesizer& Synthesizer) {
    QByteArray Bank;
    Bank.reserve(PatchCount * DumpSize);
    for (int Index = 0; Index < PatchCount; ++Index)
        Bank += ToByteArray(BuildDump(Synthesizer.Patches[Index], Index, Synthesizer.DeviceID));
    return Bank;
}

QByteArray ExportPatch(const XSynthesizer& Synthesizer, int CurrentIndex) {
    CheckSlot(CurrentIndex);
    return ToByteArray(
        BuildDump(Synthesizer.Patches[CurrentIndex], EditBufferNumber, Synthesizer.DeviceID));
}
