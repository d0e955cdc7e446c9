/*
 * Feeds single MIDI messages to an emulator in the same process and checks its three visible
 * effects: the stored patch bytes, the messages it sends back and the trace line it gives.
 * EmulatorRig collects the last two in Sent and Lines, in order of arrival. Dumps, requests,
 * control changes and program changes are covered, each with input that must be ignored as well.
 * No ports or threads of the test's own are involved, so results can be checked right after
 * Receive returns.
 */
#include "EmulatorRig.h"
#include "model/SoundDump.h"
#include "util/Clock.h"

#include <gtest/gtest.h>

namespace {

// Gives patches whose neighbouring bytes differ, so a shifted or swapped byte is noticed: seed 7
// starts 7, 12, 17, 22. The mask keeps values within 0 to 127, as MIDI data bytes must be. Ranges
// of single parameters are not respected: byte 3 is a switch and gets 22 here, which a dump must
// carry unchanged.
XPatch DistinctPatch(int seed) {
    XPatch patch;
    for (int byte = 0; byte < PatchByteCount; ++byte)
        patch.Data[byte] = static_cast<std::uint8_t>((seed + 5 * byte) & 0x7F);
    return patch;
}

std::vector<std::uint8_t> BytesOf(const XPatch& patch) {
    return {patch.Data.begin(), patch.Data.end()};
}

} // namespace

// Memories are numbered from zero with four to a letter, so 6 is B3 and 11 is C4, the last one.
TEST(EmuDialogue, StoredDumpIsAnsweredByteForByteForItsOwnDeviceOnly) {
    EmulatorRig rig({.DeviceID = 9});
    const XMessage storedB3 = BuildDump(DistinctPatch(7), 6, 9);
    rig.Receive(storedB3);
    EXPECT_EQ(rig.LastLine(), "dump stored in B3");

    rig.Receive(BuildRequest(6, 9));
    ASSERT_EQ(rig.Sent.size(), 1u);
    EXPECT_EQ(rig.Sent[0], storedB3);
    EXPECT_EQ(rig.LastLine(), "request for B3 answered");

    rig.Receive(BuildRequest(6, 8));
    // 12 is the first number past C4.
    rig.Receive(BuildRequest(12, 9));
    EXPECT_EQ(rig.Sent.size(), 1u);
    // The first two lines, for the stored dump and the answered request, were checked above and
    // are skipped.
    EXPECT_EQ(rig.Lines.mid(2),
              QStringList({"request for device 8 ignored", "request for patch 12 ignored"}));
}

TEST(EmuDialogue, EditBufferIsNumber127ForDumpsAndRequests) {
    EmulatorRig rig;
    const XMessage stored = BuildDump(DistinctPatch(3), EditBufferNumber, 0);
    rig.Receive(stored);
    EXPECT_EQ(rig.LastLine(), "dump stored in Edit Buffer");
    EXPECT_EQ(BytesOf(rig.Emulator.EditBuffer()), BytesOf(DistinctPatch(3)));
    // A dump to the edit buffer must not reach A1, the memory the buffer was filled from at the
    // start.
    EXPECT_NE(BytesOf(rig.Emulator.Memory(0)), BytesOf(DistinctPatch(3)));

    rig.Receive(BuildRequest(EditBufferNumber, 0));
    ASSERT_EQ(rig.Sent.size(), 1u);
    EXPECT_EQ(rig.Sent[0], stored);
}

TEST(EmuDialogue, InvalidDumpsAreReportedAndChangeNothing) {
    const XMessage good = BuildDump(DistinctPatch(1), 2, 0);
    XMessage badChecksum = good;
    badChecksum[30] ^= 0x01;
    // One byte before the closing F7 is dropped and the F7 put back, so this is still a complete
    // System Exclusive message, one byte too short for a patch.
    XMessage tooShort(good.begin(), good.end() - 2);
    tooShort.push_back(0xF7);
    const XMessage otherDevice = BuildDump(DistinctPatch(1), 2, 4);
    const XMessage noSlot = BuildDump(DistinctPatch(1), 40, 0);
    struct Case {
        XMessage Message;
        const char* Line;
    };
    const Case cases[] = {
        {badChecksum, "Invalid Checksum: A3, dump ignored"},
        {tooShort, "Invalid Patch: A3, dump ignored"},
        {otherDevice, "dump for device 4 ignored"},
        {noSlot, "dump for patch 40 ignored"},
        {{0xF0, 0x7D, 0x10, 0xF7}, "foreign System Exclusive of 4 bytes ignored"},
    };
    for (const Case& each : cases) {
        // A new rig for each case, so that the last line and the empty Sent belong to this message
        // alone.
        EmulatorRig rig;
        const XPatch before = rig.Emulator.Memory(2);
        rig.Receive(each.Message);
        EXPECT_EQ(rig.LastLine(), each.Line);
        EXPECT_EQ(BytesOf(rig.Emulator.Memory(2)), BytesOf(before)) << each.Line;
        EXPECT_TRUE(rig.Sent.empty()) << each.Line;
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
    // Controller numbers do not follow byte order by a fixed step: 75 writes byte 3 but 83 writes
    // byte 9. A switch stores 0 or 1, not the value received, so 64 is kept as 1 while the trace
    // still shows 64.
    const Case cases[] = {
        {70, 99, 0, 99, "CC 70 Registration 99"}, {74, 2, 2, 2, "CC 74 Ensemble 2 (Chorus)"},
        {75, 64, 3, 1, "CC 75 Ensemble 64 (on)"}, {75, 0, 3, 0, "CC 75 Ensemble 0 (off)"},
        {83, 40, 9, 40, "CC 83 SplitKey 40"},     {94, 127, 16, 127, "CC 94 Reverb 127"},
    };
    XPatch defaultA1;
    ResetPatch(defaultA1, 0);
    for (const Case& each : cases) {
        EmulatorRig rig({.Channel = 3});
        rig.Receive({0xB3, static_cast<std::uint8_t>(each.Controller),
                     static_cast<std::uint8_t>(each.Value)});
        EXPECT_EQ(rig.Emulator.EditBuffer().Data[each.Byte], each.Stored) << each.Line;
        EXPECT_EQ(rig.LastLine(), each.Line);
        // Only the edit buffer is edited; A1 must keep its default byte.
        EXPECT_EQ(rig.Emulator.Memory(0).Data[each.Byte], defaultA1.Data[each.Byte]);
        EXPECT_TRUE(rig.Sent.empty());
    }
}

TEST(EmuDialogue, MessagesOnOtherChannelsAndUnknownControllersChangeNothing) {
    // The setting counts channels from zero, so 3 answers to status B3. The trace counts from one,
    // which is why B2 below is reported as channel 3.
    EmulatorRig rig({.Channel = 3});
    const std::vector<std::uint8_t> before = BytesOf(rig.Emulator.EditBuffer());
    rig.Receive({0xB2, 70, 99});
    rig.Receive({0xC0, 5});
    rig.Receive({0xB3, 7, 100});
    rig.Receive({0x93, 60, 64});
    EXPECT_EQ(BytesOf(rig.Emulator.EditBuffer()), before);
    EXPECT_EQ(rig.Lines, QStringList({"B2 46 63 on channel 3 ignored", "C0 05 on channel 1 ignored",
                                      "CC 7 100 (no parameter)", "93 3C 40 ignored"}));
}

TEST(EmuDialogue, ProgramChangeLoadsAMemoryIntoTheEditBuffer) {
    EmulatorRig rig;
    rig.Receive(BuildDump(DistinctPatch(11), 5, 0));
    // This edit must be lost: the program change replaces the whole buffer, and byte 0 becomes 11
    // again instead of staying 1.
    rig.Receive({0xB0, 70, 1});
    rig.Receive({0xC0, 5});
    EXPECT_EQ(BytesOf(rig.Emulator.EditBuffer()), BytesOf(DistinctPatch(11)));
    EXPECT_EQ(rig.LastLine(), "program B2 loaded into Edit Buffer");

    rig.Receive({0xC0, 12});
    EXPECT_EQ(BytesOf(rig.Emulator.EditBuffer()), BytesOf(DistinctPatch(11)));
    EXPECT_EQ(rig.LastLine(), "program 12 ignored");
    EXPECT_TRUE(rig.Sent.empty());
}
