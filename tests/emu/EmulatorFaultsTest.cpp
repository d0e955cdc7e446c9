/*
 * Switches on faults of the emulated synthesizer and checks which messages leave it and what it
 * traces. A test builds an EmulatorRig with the settings it needs, feeds it requests, dumps or
 * control changes through Receive, then reads Sent for the messages and Lines for the trace.
 * Receive has finished its work when it returns, so the results can be checked on the next line.
 */
#include "EmulatorRig.h"
#include "model/SoundDump.h"
#include "util/Clock.h"

#include <gtest/gtest.h>

namespace {

XDumpResult Check(const XMessage& message, int number) {
    // ValidateDump needs a patch to work with, but only the verdict matters here.
    XPatch patch;
    return ValidateDump(message, patch, number);
}

} // namespace

TEST(EmuFaults, SilentAnswersNoRequestButStillTakesDumps) {
    EmulatorRig rig({.Silent = true});
    rig.Receive(BuildRequest(0, 0));
    rig.Receive(BuildRequest(EditBufferNumber, 0));
    EXPECT_TRUE(rig.Sent.empty());
    EXPECT_EQ(rig.Lines, QStringList({"request for A1 not answered (silent)",
                                      "request for Edit Buffer not answered (silent)"}));
    // Slots count from 0 with four to a bank, so number 1 is A2 and number 4 is B1.
    rig.Receive(BuildDump(rig.Emulator.Memory(1), 1, 0));
    EXPECT_EQ(rig.LastLine(), "dump stored in A2");
}

TEST(EmuFaults, BadChecksumAndTruncateSpoilOnlyTheRepliesForTheirSlots) {
    // Slot 5 is in neither set, so its valid reply shows that the faults stay with the slots they
    // name.
    EmulatorRig rig({.BadChecksum = {0, EditBufferNumber}, .Truncate = {4}});
    for (int number : {0, EditBufferNumber, 4, 5})
        rig.Receive(BuildRequest(number, 0));
    ASSERT_EQ(rig.Sent.size(), 4u);
    EXPECT_EQ(Check(rig.Sent[0], 0), XDumpResult::BadChecksum);
    EXPECT_EQ(Check(rig.Sent[1], EditBufferNumber), XDumpResult::BadChecksum);
    EXPECT_EQ(Check(rig.Sent[2], 4), XDumpResult::WrongLength);
    EXPECT_EQ(Check(rig.Sent[3], 5), XDumpResult::Valid);

    const XMessage whole = BuildDump(rig.Emulator.Memory(4), 4, 0);
    const XMessage& cut = rig.Sent[2];
    // A cut shorter than the whole dump also keeps std::equal below from reading past the end of
    // whole.
    ASSERT_LT(cut.size(), whole.size());
    EXPECT_TRUE(std::equal(cut.begin(), cut.end() - 1, whole.begin()));
    // The cut message still ends as a System Exclusive message, so its length is what gives it
    // away.
    EXPECT_EQ(cut.back(), 0xF7);
    EXPECT_EQ(rig.Lines[0], "request for A1 answered, with a bad checksum");
    EXPECT_EQ(rig.Lines[2], "request for B1 answered, cut short");
}

TEST(EmuFaults, ForeignMessageGoesBeforeEachReply) {
    EmulatorRig rig({.Foreign = true});
    rig.Receive(BuildRequest(3, 0));
    ASSERT_EQ(rig.Sent.size(), 2u);
    EXPECT_EQ(rig.Sent[0].front(), 0xF0);
    EXPECT_EQ(rig.Sent[0].back(), 0xF7);
    // The byte after 0xF0 is the manufacturer ID, which must differ from the synthesizer's own
    // 0x3E.
    EXPECT_NE(rig.Sent[0][1], 0x3E);
    EXPECT_EQ(rig.Sent[1], BuildDump(rig.Emulator.Memory(3), 3, 0));
}

TEST(EmuFaults, ForeignOnlyAnswersARequestWithTheForeignMessageAlone) {
    EmulatorRig rig({.ForeignOnly = true});
    rig.Receive(BuildRequest(EditBufferNumber, 0));
    ASSERT_EQ(rig.Sent.size(), 1u);
    EXPECT_EQ(rig.Sent[0].front(), 0xF0);
    EXPECT_EQ(rig.Sent[0].back(), 0xF7);
    EXPECT_NE(rig.Sent[0][1], 0x3E);
    EXPECT_EQ(rig.LastLine(), "request for Edit Buffer answered with a foreign message only");
    rig.Receive(BuildDump(rig.Emulator.Memory(1), 1, 0));
    EXPECT_EQ(rig.LastLine(), "dump stored in A2") << "dumps are still taken";
}

TEST(EmuFaults, ReplyDelayWaitsBeforeTheReplyLeaves) {
    auto fake = std::make_shared<ManualClock>();
    ScopedClock installed(fake);
    EmulatorRig Rig({.ReplyDelay = 250});
    std::vector<int> Sleeps;
    // 99 cannot come from this test, so the 0 expected below proves that OnSleep ran and found
    // nothing sent yet.
    std::size_t sentWhileWaiting = 99;
    fake->OnSleep = [&](int milliseconds) {
        Sleeps.push_back(milliseconds);
        sentWhileWaiting = Rig.Sent.size();
    };
    // A control change brings no reply and so no delay: Sleeps ends up with one entry for the two
    // messages.
    Rig.Receive({0xB0, 70, 5});
    Rig.Receive(BuildRequest(2, 0));
    EXPECT_EQ(Sleeps, std::vector<int>{250});
    EXPECT_EQ(sentWhileWaiting, 0u);
    EXPECT_EQ(Rig.Sent.size(), 1u);
    EXPECT_EQ(Rig.LastLine(), "request for A3 answered after 250 ms");
}

TEST(EmuFaults, EchoSendsEveryMessageBackUnchangedInsteadOfActingOnIt) {
    EmulatorRig rig({.Echo = true});
    const XMessage request = BuildRequest(EditBufferNumber, 0);
    rig.Receive(request);
    rig.Receive({0xB0, 70, 99});
    EXPECT_EQ(rig.Sent, (std::vector<XMessage>{request, {0xB0, 70, 99}}));
    EXPECT_EQ(rig.Emulator.Memory(0).Registration(), 0) << "a loop changes no memory";
}

TEST(EmuFaults, AnyDeviceAnswersARequestOfAnotherDeviceWithItsOwnNumber) {
    EmulatorRig rig({.DeviceID = 5, .AnyDevice = true});
    rig.Receive(BuildRequest(EditBufferNumber, 0));
    ASSERT_EQ(rig.Sent.size(), 1u);
    // Byte 3 holds the device number. The request was for device 0, and the reply must carry the
    // emulator's own 5.
    EXPECT_EQ(rig.Sent[0][3], 5);
    EXPECT_EQ(Check(rig.Sent[0], EditBufferNumber), XDumpResult::Valid);
}
