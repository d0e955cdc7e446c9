/*
 * Builds and checks the synthesizer's dump and request messages as plain byte vectors. BuildDump
 * and ValidateDump share the offsets and the Checksum function below, so a change to the layout
 * reaches both directions at once.
 */
#include "model/SoundDump.h"

#include <algorithm>
#include <numeric>

namespace {

constexpr std::uint8_t Header[] = {0xF0, 0x3E, 0x19};
constexpr std::uint8_t DumpType = 0x10;
constexpr std::uint8_t RequestType = 0x00;
constexpr int TypeOffset = 4;
constexpr int DataOffset = 6;
constexpr int ChecksumOffset = 30;

// Adds bytes 1 to 29, leaving out the opening F0h, and keeps the low seven bits. For device 0,
// patch 0 and all data zero the sum is 62 + 25 + 16 = 103; one data byte of 64 makes it 167, which
// becomes 39. The span must hold at least 30 bytes.
std::uint8_t Checksum(std::span<const std::uint8_t> dump) {
    const int sum = std::accumulate(dump.begin() + 1, dump.begin() + ChecksumOffset, 0);
    return static_cast<std::uint8_t>(sum & 0x7F);
}

std::uint8_t LowByte(int value) {
    return static_cast<std::uint8_t>(value & 0xFF);
}

QString TargetName(int number) {
    return number == EditBufferNumber ? QStringLiteral("Edit Buffer") : SlotName(number);
}

} // namespace

std::vector<std::uint8_t> BuildDump(const XPatch& patch, int number, std::int32_t deviceId) {
    std::vector<std::uint8_t> dump(std::begin(Header), std::end(Header));
    dump.insert(dump.end(), {LowByte(deviceId), DumpType, LowByte(number)});
    dump.resize(DumpSize - 1, 0);
    dump.push_back(0xF7);
    std::ranges::copy(patch.Data, dump.begin() + DataOffset);
    // Comes last because the sum covers the patch bytes copied just above.
    dump[ChecksumOffset] = Checksum(dump);
    return dump;
}

XDumpResult ValidateDump(std::span<const std::uint8_t> message, XPatch& patch, int expected) {
    // Has to be the first check, since the ones below index the message without looking at its
    // size.
    if (message.size() != DumpSize)
        return XDumpResult::WrongLength;
    if (!std::equal(std::begin(Header), std::end(Header), message.begin()))
        return XDumpResult::WrongHeader;
    if (message[TypeOffset] != DumpType)
        return XDumpResult::WrongType;
    if (expected >= 0 && message[DumpNumberOffset] != LowByte(expected))
        return XDumpResult::WrongNumber;
    if (message[ChecksumOffset] != Checksum(message))
        return XDumpResult::BadChecksum;
    std::copy_n(message.begin() + DataOffset, PatchByteCount, patch.Data.begin());
    return XDumpResult::Valid;
}

bool StartsLikeDump(std::span<const std::uint8_t> bytes) {
    // Compares only as many header bytes as have arrived, so an empty span counts as a possible
    // dump, and the type is tested only from the fifth byte on.
    const std::size_t header = std::min(bytes.size(), std::size(Header));
    if (!std::equal(Header, Header + header, bytes.begin()))
        return false;
    return bytes.size() <= TypeOffset || bytes[TypeOffset] == DumpType;
}

std::vector<std::uint8_t> BuildRequest(int number, std::int32_t deviceId) {
    std::vector<std::uint8_t> request(std::begin(Header), std::end(Header));
    request.insert(request.end(), {LowByte(deviceId), RequestType, LowByte(number), 0xF7});
    return request;
}

QString InvalidPatchText(int number) {
    return QStringLiteral("Invalid Patch: ") + TargetName(number);
}

QString InvalidChecksumText(int number) {
    return QStringLiteral("Invalid Checksum: ") + TargetName(number);
}
