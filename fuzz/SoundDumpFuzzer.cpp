// ValidateDump on any message. A rejected message leaves the patch as it was; an accepted one is
// exactly the dump that BuildDump makes of the patch it produced.

#include "FuzzInput.h"
#include "editor/model/SoundDump.h"

#include <algorithm>

namespace {

constexpr int DeviceOffset = 3;
constexpr int FillBegin = 23;
constexpr int FillEnd = 30;

bool SameBytes(const XPatch& A, const XPatch& B) {
    return std::equal(A.Bytes(), A.Bytes() + PatchByteCount, B.Bytes());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    TFuzzInput Input(Data, Size);
    const int Expected = Input.Byte() % 129 - 1;
    const QByteArray Bytes = Input.Rest();
    const std::span<const std::uint8_t> Message(reinterpret_cast<const std::uint8_t*>(Bytes.data()),
                                                static_cast<std::size_t>(Bytes.size()));

    XPatch Patch;
    ResetPatch(Patch, 0);
    const XPatch Before = Patch;
    const XDumpResult Result = ValidateDump(Message, Patch, Expected);
    if (Result != XDumpResult::Valid) {
        FuzzCheck(SameBytes(Patch, Before), "a rejected dump leaves the patch alone");
        return 0;
    }
    FuzzCheck(Expected < 0 || Message[DumpNumberOffset] == Expected,
              "an accepted dump has the number asked for");
    const bool Filled = std::all_of(Message.begin() + FillBegin, Message.begin() + FillEnd,
                                    [](std::uint8_t Byte) { return Byte == 0; });
    if (!Filled)
        return 0;
    const std::vector<std::uint8_t> Rebuilt =
        BuildDump(Patch, Message[DumpNumberOffset], Message[DeviceOffset]);
    FuzzCheck(std::equal(Rebuilt.begin(), Rebuilt.end() - 1, Message.begin()),
              "an accepted dump is the dump of the patch it gave");
    return 0;
}
