#include "model/SysExFile.h"

#include "model/SoundDump.h"
#include "model/XSynthesizer.h"
#include "util/FileBytes.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

namespace {

void CheckSlot(int index) {
    if (index < 0 || index >= PatchCount)
        throw std::out_of_range("The current slot " + std::to_string(index) + " is not 0 to 11");
}

// The slot a valid dump goes to, or -1 when the bank has none for its number.
int TargetSlot(int number, int currentIndex) {
    if (number == EditBufferNumber)
        return currentIndex;
    return number < PatchCount ? number : -1;
}

// Cuts a stream of bytes into messages at each F7h and takes the valid dumps into the bank. A
// message may arrive in pieces; of an unfinished one only the first bytes are kept, since anything
// longer than a dump can only fail the length check, so a huge foreign message costs no memory.
class XDumpCollector {
public:
    XDumpCollector(XSynthesizer& synthesizer, int currentIndex)
        : Synthesizer(synthesizer), CurrentIndex(currentIndex) {
        CheckSlot(currentIndex);
    }

    // Returns false once a bad checksum has stopped the import.
    bool Feed(const std::uint8_t* next, const std::uint8_t* end) {
        while (next < end) {
            const auto* stop = static_cast<const std::uint8_t*>(
                std::memchr(next, 0xF7, static_cast<std::size_t>(end - next)));
            if (stop == nullptr) {
                Keep(next, end);
                return true;
            }
            const std::uint8_t* messageEnd = stop + 1;
            std::span<const std::uint8_t> message(next, messageEnd);
            if (PendingSize > 0) {
                Keep(next, messageEnd);
                message = {Pending.data(), std::min(PendingSize, Pending.size())};
            }
            next = messageEnd;
            PendingSize = 0;
            if (!Take(message))
                return false;
        }
        return true;
    }

    // Says in the report what the bytes after the last F7h were, when they begin a message.
    void Finish() {
        const std::uint8_t* first = Pending.data();
        const std::uint8_t* end = first + std::min(PendingSize, Pending.size());
        const std::uint8_t* start = std::find(first, end, std::uint8_t(0xF0));
        if (start == end)
            return;
        const std::span<const std::uint8_t> message(start, end);
        const std::size_t length = PendingSize - static_cast<std::size_t>(start - first);
        Result.Report.CutMessage = CutText(message, length);
    }

    XImportResult Result;

private:
    QString CutText(std::span<const std::uint8_t> message, std::size_t length) const {
        if (!StartsLikeDump(message) || length >= DumpSize)
            return QStringLiteral("The file ends inside a message of %1 bytes that has no end; "
                                  "it is not read.")
                .arg(length);
        const int slot = message.size() > DumpNumberOffset
                             ? TargetSlot(message[DumpNumberOffset], CurrentIndex)
                             : -1;
        const QString dump = slot < 0 ? QStringLiteral("a sound dump")
                                      : QStringLiteral("the dump for ") + SlotName(slot);
        return QStringLiteral("The file ends inside %1, after %2 of its %3 bytes; it is not read.")
            .arg(dump)
            .arg(length)
            .arg(DumpSize);
    }

    void Keep(const std::uint8_t* begin, const std::uint8_t* end) {
        const std::size_t count = static_cast<std::size_t>(end - begin);
        const std::size_t kept = std::min(PendingSize, Pending.size());
        std::copy_n(begin, std::min(count, Pending.size() - kept), Pending.data() + kept);
        PendingSize += count;
    }

    bool Take(std::span<const std::uint8_t> message) {
        XPatch received;
        const XDumpResult check = ValidateDump(message, received, -1);
        const int number = message.size() > DumpNumberOffset ? message[DumpNumberOffset] : -1;
        if (check == XDumpResult::BadChecksum) {
            Result.Stopped = true;
            Result.ErrorText = InvalidChecksumText(number);
            return false;
        }
        const int slot = check == XDumpResult::Valid ? TargetSlot(number, CurrentIndex) : -1;
        if (slot < 0) {
            ++Result.Skipped;
            return true;
        }
        XPatch& patch = Synthesizer.Patches[slot];
        ResetPatch(patch, slot);
        patch.Data = received.Data;
        ClampToRanges(patch, slot, Result.Report);
        ++Result.Imported;
        return true;
    }

    XSynthesizer& Synthesizer;
    const int CurrentIndex;
    // One byte more than a dump, so that a longer message still fails the length check.
    std::array<std::uint8_t, DumpSize + 1> Pending{};
    std::size_t PendingSize = 0; // bytes of the message so far, kept or not
};

QByteArray ToByteArray(const std::vector<std::uint8_t>& message) {
    return QByteArray(reinterpret_cast<const char*>(message.data()),
                      static_cast<qsizetype>(message.size()));
}

} // namespace

XImportResult ImportSysEx(XSynthesizer& synthesizer, const QByteArray& data, int currentIndex) {
    XDumpCollector collector(synthesizer, currentIndex);
    const auto* begin = reinterpret_cast<const std::uint8_t*>(data.constData());
    if (collector.Feed(begin, begin + data.size()))
        collector.Finish();
    return collector.Result;
}

XImportResult ImportSysExFile(XSynthesizer& synthesizer, const QString& path, int currentIndex) {
    CheckSlot(currentIndex);
    return ImportSysEx(synthesizer, ReadFileBytes(path), currentIndex);
}

QByteArray ExportBank(const XSynthesizer& synthesizer) {
    QByteArray bank;
    bank.reserve(PatchCount * DumpSize);
    for (int index = 0; index < PatchCount; ++index)
        bank += ToByteArray(BuildDump(synthesizer.Patches[index], index, synthesizer.DeviceID));
    return bank;
}

QByteArray ExportPatch(const XSynthesizer& synthesizer, int currentIndex) {
    CheckSlot(currentIndex);
    return ToByteArray(
        BuildDump(synthesizer.Patches[currentIndex], EditBufferNumber, synthesizer.DeviceID));
}
