#include "EmulatorRig.h"
#include "editor/model/SoundDump.h"
#include "util/Clock.h"

#include <gtest/gtest.h>

namespace {

XDumpResult Check(const XMessage& Message, int Number) {
    XPatch Patch;
    return ValidateDump(Message, Patch, Number);
}

} // namespace

TEST(EmuFaults, SilentAnswersNoRequestButStillTakesDumps) {
    EmulatorRig Rig({.Silent = true});
    Rig.Receive(BuildRequest(0, 0));
    Rig.Receive(BuildRequest(EditBufferNumber, 0));
    EXPECT_TRUE(Rig.Sent.empty());
    EXPECT_EQ(Rig.Lines, QStringList({"request for A1 not answered (silent)",
                                      "request for Edit Buffer not answered (silent)"}));
    Rig.Receive(BuildDump(Rig.Emulator.Memory(1), 1, 0));
    EXPECT_EQ(Rig.LastLine(), "dump stored in A2");
}

TEST(EmuFaults, BadChecksumAndTruncateSpoilOnlyTheRepliesForTheirSlots) {
    EmulatorRig Rig({.BadChecksum = {0, EditBufferNumber}, .Truncate = {4}});
    for (int Number : {0, EditBufferNumber, 4, 5})
        Rig.Receive(BuildRequest(Number, 0));
    ASSERT_EQ(Rig.Sent.size(), 4u);
    EXPECT_EQ(Check(Rig.Sent[0], 0), XDumpResult::BadChecksum);
    EXPECT_EQ(Check(Rig.Sent[1], EditBufferNumber), XDumpResult::BadChecksum);
    EXPECT_EQ(Check(Rig.Sent[2], 4), XDumpResult::WrongLength);
    EXPECT_EQ(Check(Rig.Sent[3], 5), XDumpResult::Valid);

    const XMessage Whole = BuildDump(Rig.Emulator.Memory(4), 4, 0);
    const XMessage& Cut = Rig.Sent[2];
    ASSERT_LT(Cut.size(), Whole.size());
    EXPECT_TRUE(std::equal(Cut.begin(), Cut.end() - 1, Whole.begin()));
    EXPECT_EQ(Cut.back(), 0xF7);
    EXPECT_EQ(Rig.Lines[0], "request for A1 answered, with a bad checksum");
    EXPECT_EQ(Rig.Lines[2], "request for B1 answered, cut short");
}

TEST(EmuFaults, ForeignMessageGoesBeforeEachReply) {
    EmulatorRig Rig({.Foreign = true});
    Rig.Receive(BuildRequest(3, 0));
    ASSERT_EQ(Rig.Sent.size(), 2u);
    EXPECT_EQ(Rig.Sent[0].front(), 0xF0);
    EXPECT_EQ(Rig.Sent[0].back(), 0xF7);
    EXPECT_NE(Rig.Sent[0][1], 0x3E);
    EXPECT_EQ(Rig.Sent[1], BuildDump(Rig.Emulator.Memory(3), 3, 0));
}

TEST(EmuFaults, ReplyDelayWaitsBeforeTheReplyLeaves) {
    auto Fake = std::make_shared<ManualClock>();
    ScopedClock Installed(Fake);
    EmulatorRig Rig({.ReplyDelay = 250});
    std::vector<int> Sleeps;
    std::size_t SentWhileWaiting = 99;
    Fake->OnSleep = [&](int Milliseconds) {
        Sleeps.push_back(Milliseconds);
        SentWhileWaiting = Rig.Sent.size();
    };
    Rig.Receive({0xB0, 70, 5});
    Rig.Receive(BuildRequest(2, 0));
    EXPECT_EQ(Sleeps, std::vector<int>{250});
    EXPECT_EQ(SentWhileWaiting, 0u);
    EXPECT_EQ(Rig.Sent.size(), 1u);
    EXPECT_EQ(Rig.LastLine(), "request for A3 answered after 250 ms");
}
