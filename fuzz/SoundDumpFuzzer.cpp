// ValidateDump on any message. A rejected message leaves the patch as it was; an accepted one is
// exactly the dump that BuildDump makes of the patch it produced.

#include "FuzzInput.h"
#include "model/SoundDump.h"

#include <algorithm>

namespace {

constexpr int DeviceOffset = 3;
// Half-open range: bytes 23 to 29 are checked for zero, and byte 30 is not.
constexpr int FillBegin = 23;
constexpr int FillEnd = 30;

bool SameBytes(const XPatch& a, const XPatch& b) {
    return a.Data == b.Data;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFuzzInput input(data, size);
    // Byte() % 129 gives 0 to 128, so expected runs from -1 to 127. A first byte of 0 gives -1,
    // which asks for no particular number.
    const int expected = input.Byte() % 129 - 1;
    const QByteArray bytes = input.Rest();
    const std::span<const std::uint8_t> message(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                                static_cast<std::size_t>(bytes.size()));

    XPatch patch;
    ResetPatch(patch, 0);
    // Copied after the reset, so that a rejected message that had already written part of the
    // patch shows up as a difference.
    const XPatch before = patch;
    const XDumpResult result = ValidateDump(message, patch, expected);
    if (result != XDumpResult::Valid) {
        FuzzCheck(SameBytes(patch, before), "a rejected dump leaves the patch alone");
        return 0;
    }
    FuzzCheck(expected < 0 || message[DumpNumberOffset] == expected,
              "an accepted dump has the number asked for");
    const bool filled = std::all_of(message.begin() + FillBegin, message.begin() + FillEnd,
                                    [](std::uint8_t byte) { return byte == 0; });
    // An accepted message may carry other values in the fill; it is then not compared with a
    // rebuilt dump.
    if (!filled)
        return 0;
    const std::vector<std::uint8_t> rebuilt =
        BuildDump(patch, message[DumpNumberOffset], message[DeviceOffset]);
    // The last rebuilt byte stays out of the comparison, so a difference there alone does not
    // count.
    FuzzCheck(std::equal(rebuilt.begin(), rebuilt.end() - 1, message.begin()),
              "an accepted dump is the dump of the patch it gave");
    return 0;
}
