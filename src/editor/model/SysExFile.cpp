#include "editor/model/SysExFile.h"

#include "editor/model/SoundDump.h"
#include "editor/model/XSynthesizer.h"
#include "util/FileBytes.h"

#include <QFile>
#include <algorithm>
#include <array>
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

// Cuts a stream of bytes into messages at each F7h and takes the valid dumps into the bank. A
// message may arrive in pieces; of an unfinished one only the first bytes are kept, since anything
// longer than a dump can only fail the length check, so a huge foreign message costs no memory.
class XDumpCollector {
public:
    XDumpCollector(XSynthesizer& Synthesizer, int CurrentIndex)
        : Synthesizer(Synthesizer), CurrentIndex(CurrentIndex) {
        CheckSlot(CurrentIndex);
    }

    // Returns false once a bad checksum has stopped the import.
    bool Feed(const std::uint8_t* Next, const std::uint8_t* End) {
        while (Next < End) {
            const auto* Stop = static_cast<const std::uint8_t*>(
                std::memchr(Next, 0xF7, static_cast<std::size_t>(End - Next)));
            if (Stop == nullptr) {
                Keep(Next, End);
                return true;
            }
            const std::uint8_t* MessageEnd = Stop + 1;
            std::span<const std::uint8_t> Message(Next, MessageEnd);
            if (PendingSize > 0) {
                Keep(Next, MessageEnd);
                Message = {Pending.data(), std::min(PendingSize, Pending.size())};
            }
            Next = MessageEnd;
            PendingSize = 0;
            if (!Take(Message))
                return false;
        }
        return true;
    }

    XImportResult Result;

private:
    void Keep(const std::uint8_t* Begin, const std::uint8_t* End) {
        const std::size_t Count = static_cast<std::size_t>(End - Begin);
        const std::size_t Kept = std::min(PendingSize, Pending.size());
        std::copy_n(Begin, std::min(Count, Pending.size() - Kept), Pending.data() + Kept);
        PendingSize += Count;
    }

    bool Take(std::span<const std::uint8_t> Message) {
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

    XSynthesizer& Synthesizer;
    const int CurrentIndex;
    // One byte more than a dump, so that a longer message still fails the length check.
    std::array<std::uint8_t, DumpSize + 1> Pending{};
    std::size_t PendingSize = 0; // bytes of the message so far, kept or not
};

QByteArray ToByteArray(const std::vector<std::uint8_t>& Message) {
    return QByteArray(reinterpret_cast<const char*>(Message.data()),
                      static_cast<qsizetype>(Message.size()));
}

} // namespace

XImportResult ImportSysEx(XSynthesizer& Synthesizer, const QByteArray& Data, int CurrentIndex) {
    XDumpCollector Collector(Synthesizer, CurrentIndex);
    const auto* Begin = reinterpret_cast<const std::uint8_t*>(Data.constData());
    Collector.Feed(Begin, Begin + Data.size());
    return Collector.Result;
}

XImportResult ImportSysExFile(XSynthesizer& Synthesizer, const QString& Path, int CurrentIndex) {
    XDumpCollector Collector(Synthesizer, CurrentIndex);
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly))
        RaiseFileError("open", Path, File.errorString());
    std::array<std::uint8_t, 64 * 1024> Buffer;
    for (;;) {
        const qint64 Read = File.read(reinterpret_cast<char*>(Buffer.data()), Buffer.size());
        if (Read < 0)
            RaiseFileError("read", Path, File.errorString());
        if (Read == 0 || !Collector.Feed(Buffer.data(), Buffer.data() + Read))
            return Collector.Result;
    }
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
