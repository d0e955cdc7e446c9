/*
 * Checks how a patch becomes a 32-byte dump and how a dump is taken back. BuildDump turns a reset
 * patch from FreshPatch into bytes, and ValidateDump tests such bytes against an expected slot
 * number, filling the patch it is given only on success. The 7-byte request and the error texts
 * are checked on their own.
 */
#include "model/SoundDump.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

XPatch FreshPatch(int index) {
    XPatch patch;
    ResetPatch(patch, index);
    return patch;
}

} // namespace

TEST(BuildDump, FreshA1) {
    // The checksum 0x47 is the sum of bytes 1 to 29 kept to seven bits: here they add up to 327,
    // and 327 - 2 * 128 = 71 = 0x47.
    const Bytes expected = {0xF0, 0x3E, 0x19, 0x00, 0x10, 0x00, 0x00, 0x00, 0x01, 0x01, 0x20,
                            0x40, 0x00, 0x00, 0x01, 0x3C, 0x01, 0x00, 0x40, 0x00, 0x00, 0x00,
                            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x47, 0xF7};
    EXPECT_EQ(BuildDump(FreshPatch(0), 0, 0), expected);
}

TEST(BuildDump, KeepsTheLowBitsOfDeviceAndNumberInTheChecksum) {
    XPatch patch = FreshPatch(0);
    patch.Reverb() = 0xFF; // stored as it came from a file
    // Device 0x105 goes out as 0x05 in byte 3, while the 0xFF in byte 22 is patch data and passes
    // unmasked in both directions.
    const Bytes dump = BuildDump(patch, EditBufferNumber, 0x105);
    EXPECT_EQ(dump[3], 0x05);
    EXPECT_EQ(dump[5], 0x7F);
    EXPECT_EQ(dump[22], 0xFF);
    XPatch back;
    EXPECT_EQ(ValidateDump(dump, back, EditBufferNumber), XDumpResult::Valid);
    EXPECT_EQ(back.Reverb(), 0xFF);
}

TEST(BuildRequest, EditBufferOfDevice5) {
    EXPECT_EQ(BuildRequest(EditBufferNumber, 5), (Bytes{0xF0, 0x3E, 0x19, 0x05, 0x00, 0x7F, 0xF7}));
}

TEST(ValidateDump, ReportsTheFirstFailingCheckAndChangesThePatchOnlyWhenValid) {
    XPatch source = FreshPatch(3);
    source.Tone() = 99;
    const Bytes valid = BuildDump(source, 3, 0);
    // Alters one byte of a copy and leaves the checksum as it was, so a changed sum shows up as
    // BadChecksum.
    const auto with = [&valid](int offset, std::uint8_t value) {
        Bytes changed = valid;
        changed[offset] = value;
        return changed;
    };
    Bytes tooShort(valid.begin(), valid.end() - 1);
    Bytes tooLong = valid;
    tooLong.push_back(0xF7);
    // A message that fails several checks reports the first: wrong header and type here.
    Bytes headerAndType = with(1, 0x41);
    headerAndType[4] = 0x00;
    struct Case {
        const char* Name;
        Bytes Message;
        int Expected;
        XDumpResult Result;
    };
    // An expected number of -1 accepts any slot. Byte 10 going from 0x20 to 0xA0 adds 128, which a
    // seven-bit sum cannot see, and the closing byte is not compared, so both messages count as
    // valid.
    const Case cases[] = {
        {"valid", valid, 3, XDumpResult::Valid},
        {"any number", valid, -1, XDumpResult::Valid},
        {"empty", {}, -1, XDumpResult::WrongLength},
        {"31 bytes", tooShort, -1, XDumpResult::WrongLength},
        {"33 bytes", tooLong, -1, XDumpResult::WrongLength},
        {"start byte", with(0, 0xF1), 3, XDumpResult::WrongHeader},
        {"maker and type", headerAndType, 3, XDumpResult::WrongHeader},
        {"request type", with(4, 0x00), 3, XDumpResult::WrongType},
        {"other number", valid, 2, XDumpResult::WrongNumber},
        {"number before checksum", with(10, 0x00), 2, XDumpResult::WrongNumber},
        {"data byte", with(10, 0x00), 3, XDumpResult::BadChecksum},
        {"zero byte", with(29, 0x01), 3, XDumpResult::BadChecksum},
        {"device number", with(3, 0x01), 3, XDumpResult::BadChecksum},
        {"checksum", with(30, 0x00), 3, XDumpResult::BadChecksum},
        {"change keeping the low seven bits", with(10, 0xA0), 3, XDumpResult::Valid},
        {"closing byte", with(31, 0x00), 3, XDumpResult::Valid},
    };
    for (const Case& testCase : cases) {
        XPatch target = FreshPatch(0);
        target.Name = QStringLiteral("Kept");
        EXPECT_EQ(ValidateDump(testCase.Message, target, testCase.Expected), testCase.Result)
            << testCase.Name;
        EXPECT_EQ(target.Name, QStringLiteral("Kept")) << testCase.Name;
        EXPECT_EQ(target.Tone(), testCase.Result == XDumpResult::Valid ? 99 : 0) << testCase.Name;
    }
}

TEST(DumpErrorTexts, NameTheSlotOrTheEditBuffer) {
    EXPECT_EQ(InvalidChecksumText(EditBufferNumber),
              QStringLiteral("Invalid Checksum: Edit Buffer"));
    // Four slots share a letter: 5 / 4 = 1 gives B and 5 % 4 + 1 = 2 gives the digit.
    EXPECT_EQ(InvalidPatchText(5), QStringLiteral("Invalid Patch: B2"));
    EXPECT_EQ(InvalidChecksumText(11), QStringLiteral("Invalid Checksum: C4"));
}
