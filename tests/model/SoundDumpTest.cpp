#include "editor/model/SoundDump.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

XPatch FreshPatch(int Index) {
    XPatch Patch;
    ResetPatch(Patch, Index);
    return Patch;
}

} // namespace

TEST(BuildDump, FreshA1) {
    const Bytes Expected = {0xF0, 0x3E, 0x19, 0x00, 0x10, 0x00, 0x00, 0x00, 0x01, 0x01, 0x20,
                            0x40, 0x00, 0x00, 0x01, 0x3C, 0x01, 0x00, 0x40, 0x00, 0x00, 0x00,
                            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x47, 0xF7};
    EXPECT_EQ(BuildDump(FreshPatch(0), 0, 0), Expected);
}

TEST(BuildDump, KeepsTheLowBitsOfDeviceAndNumberInTheChecksum) {
    XPatch Patch = FreshPatch(0);
    Patch.Reverb = 0xFF; // stored as it came from a file
    const Bytes Dump = BuildDump(Patch, EditBufferNumber, 0x105);
    EXPECT_EQ(Dump[3], 0x05);
    EXPECT_EQ(Dump[5], 0x7F);
    EXPECT_EQ(Dump[22], 0xFF);
    XPatch Back;
    EXPECT_EQ(ValidateDump(Dump, Back, EditBufferNumber), XDumpResult::Valid);
    EXPECT_EQ(Back.Reverb, 0xFF);
}

TEST(BuildRequest, EditBufferOfDevice5) {
    EXPECT_EQ(BuildRequest(EditBufferNumber, 5), (Bytes{0xF0, 0x3E, 0x19, 0x05, 0x00, 0x7F, 0xF7}));
}

TEST(ValidateDump, ReportsTheFirstFailingCheckAndChangesThePatchOnlyWhenValid) {
    XPatch Source = FreshPatch(3);
    Source.Tone = 99;
    const Bytes Valid = BuildDump(Source, 3, 0);
    const auto With = [&Valid](int Offset, std::uint8_t Value) {
        Bytes Changed = Valid;
        Changed[Offset] = Value;
        return Changed;
    };
    Bytes Short(Valid.begin(), Valid.end() - 1);
    Bytes Long = Valid;
    Long.push_back(0xF7);
    // A message that fails several checks reports the first: wrong header and type here.
    Bytes HeaderAndType = With(1, 0x41);
    HeaderAndType[4] = 0x00;
    struct Case {
        const char* Name;
        Bytes Message;
        int Expected;
        XDumpResult Result;
    };
    const Case Cases[] = {
        {"valid", Valid, 3, XDumpResult::Valid},
        {"any number", Valid, -1, XDumpResult::Valid},
        {"empty", {}, -1, XDumpResult::WrongLength},
        {"31 bytes", Short, -1, XDumpResult::WrongLength},
        {"33 bytes", Long, -1, XDumpResult::WrongLength},
        {"start byte", With(0, 0xF1), 3, XDumpResult::WrongHeader},
        {"maker and type", HeaderAndType, 3, XDumpResult::WrongHeader},
        {"request type", With(4, 0x00), 3, XDumpResult::WrongType},
        {"other number", Valid, 2, XDumpResult::WrongNumber},
        {"number before checksum", With(10, 0x00), 2, XDumpResult::WrongNumber},
        {"data byte", With(10, 0x00), 3, XDumpResult::BadChecksum},
        {"zero byte", With(29, 0x01), 3, XDumpResult::BadChecksum},
        {"device number", With(3, 0x01), 3, XDumpResult::BadChecksum},
        {"checksum", With(30, 0x00), 3, XDumpResult::BadChecksum},
        {"change keeping the low seven bits", With(10, 0xA0), 3, XDumpResult::Valid},
        {"closing byte", With(31, 0x00), 3, XDumpResult::Valid},
    };
    for (const Case& Case : Cases) {
        XPatch Target = FreshPatch(0);
        Target.Name = QStringLiteral("Kept");
        EXPECT_EQ(ValidateDump(Case.Message, Target, Case.Expected), Case.Result) << Case.Name;
        EXPECT_EQ(Target.Name, QStringLiteral("Kept")) << Case.Name;
        EXPECT_EQ(Target.Tone, Case.Result == XDumpResult::Valid ? 99 : 0) << Case.Name;
    }
}

TEST(DumpErrorTexts, NameTheSlotOrTheEditBuffer) {
    EXPECT_EQ(InvalidChecksumText(EditBufferNumber),
              QStringLiteral("Invalid Checksum: Edit Buffer"));
    EXPECT_EQ(InvalidPatchText(5), QStringLiteral("Invalid Patch: B2"));
    EXPECT_EQ(InvalidChecksumText(11), QStringLiteral("Invalid Checksum: C4"));
}
