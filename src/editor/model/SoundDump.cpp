/*
 * Packs a patch into a fixed-length MIDI system exclusive message and unpacks it again. BuildDump
 * and ValidateDump share one byte layout, given by the offsets below, so a change to one has to be
 * matched in the other. BuildRequest makes the short message that carries a number but no patch
 * data or checksum.
 */
#include "editor/model/SoundDump.h"

#include <algorithm>
#include <numeric>

namespace {

constexpr std::uint8_t Header[] = {0xF0, 0x3E, 0x19};
constexpr std::uint8_t DumpType = 0x10;
constexpr std::uint8_t RequestType = 0x00;
constexpr int TypeOffset = 4;
constexpr int DataOffset = 6;
constexpr int ChecksumOffset = 30;

// Dump must reach at least to ChecksumOffset. The sum starts after the F0h byte and ends before
// the checksum itself; a sum of 300 is cut to its low seven bits, 44.
std::uint8_t Checksum(std::span<const std::uint8_t> Dump) {
    const int Sum = std::accumulate(Dump.begin() + 1, Dump.begin() + ChecksumOffset, 0);
    return static_cast<std::uint8_t>(Sum & 0x7F);
}

std::uint8_t LowByte(int Value) {
    return static_cast<std::uint8_t>(Value & 0xFF);
}

QString TargetName(int Number) {
    return Number == EditBufferNumber ? QStringLiteral("Edit Buffer") : SlotName(Number);
}

} // namespace

std::vector<std::uint8_t> BuildDump(const XPatch& Patch, int Number, std::int32_t DeviceID) {
    std::vector<std::uint8_t> Dump(std::begin(Header), std::end(Header));
    Dump.insert(Dump.end(), {LowByte(DeviceID), DumpType, LowByte(Number)});
    Dump.resize(DumpSize - 1, 0);
    Dump.push_back(0xF7);
    std::copy_n(Patch.Bytes(), PatchByteCount, Dump.begin() + DataOffset);
    // The checksum covers the number and patch bytes, so it is computed after both are in place.
    Dump[ChecksumOffset] = Checksum(Dump);
    return Dump;
}

XDumpResult ValidateDump(std::span<const std::uint8_t> Message, XPatch& Patch, int Expected) {
    // The length comes first because the checks below index the message at fixed offsets.
    if (Message.size() != DumpSize)
        return XDumpResult::WrongLength;
    if (!std::equal(std::begin(Header), std::end(Header), Message.begin()))
        return XDumpResult::WrongHeader;
    if (Message[TypeOffset] != DumpType)
        return XDumpResult::WrongType;
    // A negative Expected accepts a dump with any number.
    if (Expected >= 0 && Message[DumpNumberOffset] != LowByte(Expected))
        return XDumpResult::WrongNumber;
    if (Message[ChecksumOffset] != Checksum(Message))
        return XDumpResult::BadChecksum;
    // Patch is written only here, so a rejected message leaves it as it was.
    std::copy_n(Message.begin() + DataOffset, PatchByteCount, Patch.Bytes());
    return XDumpResult::Valid;
}

std::vector<std::uint8_t> BuildRequest(int Number, std::int32_t DeviceID) {
    std::vector<std::uint8_t> Request(std::begin(Header), std::end(Header));
    Request.insert(Request.end(), {LowByte(DeviceID), RequestType, LowByte(Number), 0xF7});
    return Request;
}

QString InvalidPatchText(int Number) {
    return QStringLiteral("Invalid Patch: ") + TargetName(Number);
}

QString InvalidChecksumText(int Number) {
    return QStringLiteral("Invalid Checksum: ") + TargetName(Number);
}
