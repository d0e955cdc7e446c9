#include "EmulatorRig.h"
#include "editor/model/SoundDump.h"
#include "util/Clock.h"

#include <gtest/gtest.h>

namespace {

XPatch DistinctPatch(int Seed) {
    XPatch Patch;
    for (int Byte = 0; Byte < PatchByteCount; ++Byte)
        Patch.Bytes()[Byte] = static_cast<std::uint8_t>((Seed + 5 * Byte) & 0x7F);
    return Patch;
}

std::vector<std::uint8_t> BytesOf(const XPatch& Patch) {
    return {Patch.Bytes(), Patch.Bytes() + PatchByteCount};
}

} // namespace

TEST(EmuDialogue, StoredDumpIsAnsweredByteForByteForItsOwnDeviceOnly) {
    EmulatorRig Rig({.DeviceID = 9});
    const XMessage StoredB3 = BuildDump(DistinctPatch(7), 6, 9);
    Rig.Receive(StoredB3);
    EXPECT_EQ(Rig.LastLine(), "dump stored in B3");

    Rig.Receive(BuildRequest(6, 9));
    ASSERT_EQ(Rig.Sent.size(), 1u);
    EXPECT_EQ(Rig.Sent[0], StoredB3);
    EXPECT_EQ(Rig.LastLine(), "request for B3 answered");

    Rig.Receive(BuildRequest(6, 8));
    Rig.Receive(BuildRequest(12, 9));
    EXPECT_EQ(Rig.Sent.size(), 1u);
    EXPECT_EQ(Rig.Lines.mid(2),
              QStringList({"request for device 8 ignored", "request for patch 12 ignored"}));
}

TEST(EmuDialogue, EditBufferIsNumber127ForDumpsAndRequests) {
    EmulatorRig Rig;
    const XMessage Stored = BuildDump(DistinctPatch(3), EditBufferNumber, 0);
    Rig.Receive(Stored);
    EXPECT_EQ(Rig.LastLine(), "dump stored in Edit Buffer");
    EXPECT_EQ(BytesOf(Rig.Emulator.EditBuffer()), BytesOf(DistinctPatch(3)));
    EXPECT_NE(BytesOf(Rig.Emulator.Memory(0)), BytesOf(DistinctPatch(3)));

    Rig.Receive(BuildRequest(EditBufferNumber, 0));
    ASSERT_EQ(Rig.Sent.size(), 1u);
    EXPECT_EQ(Rig.Sent[0], Stored);
}

TEST(EmuDialogue, InvalidDumpsAreReportedAndChangeNothing) {
    const XMessage Good = BuildDump(DistinctPatch(1), 2, 0);
    XMessage BadChecksum = Good;
    BadChecksum[30] ^= 0x01;
    XMessage Short(Good.begin(), Good.end() - 2);
    Short.push_back(0xF7);
    const XMessage OtherDevice = BuildDump(DistinctPatch(1), 2, 4);
    const XMessage NoSlot = BuildDump(DistinctPatch(1), 40, 0);
    struct Case {
        XMessage Message;
        const char* Line;
    };
    const Case Cases[] = {
        {BadChecksum, "Invalid Checksum: A3, dump ignored"},
        {Short, "Invalid Patch: A3, dump ignored"},
        {OtherDevice, "dump for device 4 ignored"},
        {NoSlot, "dump for patch 40 ignored"},
        {{0xF0, 0x7D, 0x10, 0xF7}, "foreign System Exclusive of 4 bytes ignored"},
    };
    for (const Case& Each : Cases) {
        EmulatorRig Rig;
        const XPatch Before = Rig.Emulator.Memory(2);
        Rig.Receive(Each.Message);
        EXPECT_EQ(Rig.LastLine(), Each.Line);
        EXPECT_EQ(BytesOf(Rig.Emulator.Memory(2)), BytesOf(Before)) << Each.Line;
        EXPECT_TRUE(Rig.Sent.empty()) << Each.Line;
    }
}

TEST(EmuDialogue, ControlChangesOnItsChannelEditTheEditBufferByTheParameterTable) {
    struct Case {
        int Controller;
        int Value;
        int Byte;
        int Stored;
        const char* Line;
    };
    const Case Cases[] = {
        {70, 99, 0, 99, "CC 70 Registration 99"}, {74, 2, 2, 2, "CC 74 Ensemble 2 (Chorus)"},
        {75, 64, 3, 1, "CC 75 Ensemble 64 (on)"}, {75, 0, 3, 0, "CC 75 Ensemble 0 (off)"},
        {83, 40, 9, 40, "CC 83 SplitKey 40"},     {94, 127, 16, 127, "CC 94 Reverb 127"},
    };
    XPatch DefaultA1;
    ResetPatch(DefaultA1, 0);
    for (const Case& Each : Cases) {
        EmulatorRig Rig({.Channel = 3});
        Rig.Receive({0xB3, static_cast<std::uint8_t>(Each.Controller),
                     static_cast<std::uint8_t>(Each.Value)});
        EXPECT_EQ(Rig.Emulator.EditBuffer().Bytes()[Each.Byte], Each.Stored) << Each.Line;
        EXPECT_EQ(Rig.LastLine(), Each.Line);
        EXPECT_EQ(Rig.Emulator.Memory(0).Bytes()[Each.Byte], DefaultA1.Bytes()[Each.Byte]);
        EXPECT_TRUE(Rig.Sent.empty());
    }
}

TEST(EmuDialogue, MessagesOnOtherChannelsAndUnknownControllersChangeNothing) {
    EmulatorRig Rig({.Channel = 3});
    const std::vector<std::uint8_t> Before = BytesOf(Rig.Emulator.EditBuffer());
    Rig.Receive({0xB2, 70, 99});
    Rig.Receive({0xC0, 5});
    Rig.Receive({0xB3, 7, 100});
    Rig.Receive({0x93, 60, 64});
    EXPECT_EQ(BytesOf(Rig.Emulator.EditBuffer()), Before);
    EXPECT_EQ(Rig.Lines, QStringList({"B2 46 63 on channel 3 ignored", "C0 05 on channel 1 ignored",
                                      "CC 7 100 (no parameter)", "93 3C 40 ignored"}));
}

TEST(EmuDialogue, ProgramChangeLoadsAMemoryIntoTheEditBuffer) {
    EmulatorRig Rig;
    Rig.Receive(BuildDump(DistinctPatch(11), 5, 0));
    Rig.Receive({0xB0, 70, 1});
    Rig.Receive({0xC0, 5});
    EXPECT_EQ(BytesOf(Rig.Emulator.EditBuffer()), BytesOf(DistinctPatch(11)));
    EXPECT_EQ(Rig.LastLine(), "program B2 loaded into Edit Buffer");

    Rig.Receive({0xC0, 12});
    EXPECT_EQ(BytesOf(Rig.Emulator.EditBuffer()), BytesOf(DistinctPatch(11)));
    EXPECT_EQ(Rig.LastLine(), "program 12 ignored");
    EXPECT_TRUE(Rig.Sent.empty());
}
