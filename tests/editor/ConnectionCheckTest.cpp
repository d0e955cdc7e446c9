#include "editor/XConnectionCheck.h"
#include "model/SoundDump.h"
#include "model/XSynthesizer.h"

#include <gtest/gtest.h>

namespace {

QByteArray Bytes(const std::vector<std::uint8_t>& message) {
    return QByteArray(reinterpret_cast<const char*>(message.data()), qsizetype(message.size()));
}

TEST(ConnectionCheck, EachTraceGetsItsAnswer) {
    const XPatch patch = XSynthesizer().Patches[0];
    const std::vector<std::uint8_t> request = BuildRequest(EditBufferNumber, 0);
    QByteArray damaged = Bytes(BuildDump(patch, EditBufferNumber, 0));
    damaged[10] = char(damaged[10] ^ 1);
    struct Case {
        const char* Name;
        XConnectionTrace Trace;
        XConnectionAnswer Answer;
        const char* Says;
    } cases[] = {
        {"nothing", {}, XConnectionAnswer::Silent, "Nothing arrived within a second"},
        {"the request echoed", {Bytes(request), {}}, XConnectionAnswer::Loop, "MIDI loop"},
        {"a good reply",
         {Bytes(BuildDump(patch, EditBufferNumber, 0)), {0xFE}},
         XConnectionAnswer::Works,
         "The connection works"},
        {"a reply of device 5",
         {Bytes(BuildDump(patch, EditBufferNumber, 5)), {}},
         XConnectionAnswer::OtherDevice,
         "answered as device 5, but Device ID is 0"},
        {"a damaged reply", {damaged, {}}, XConnectionAnswer::BadChecksum, "bad checksum"},
        {"clock and control changes",
         {{}, {0xF8, 0xB0, 0xB3}},
         XConnectionAnswer::OtherMessages,
         "only other messages: MIDI clock, control changes"},
        {"another maker's dump",
         {QByteArray::fromHex("F04101F7"), {}},
         XConnectionAnswer::OtherMessages,
         "System Exclusive of maker 41h"},
    };
    for (const Case& each : cases) {
        const XConnectionVerdict verdict = JudgeConnection(each.Trace, request, 0);
        EXPECT_EQ(verdict.Answer, each.Answer) << each.Name;
        EXPECT_TRUE(verdict.Text.contains(QLatin1String(each.Says)))
            << each.Name << ": " << verdict.Text.toStdString();
    }
    EXPECT_EQ(JudgeConnection(cases[3].Trace, request, 0).ReplyDevice, 5);
}

TEST(ConnectionCheck, NamesThePortThatIsMissing) {
    EXPECT_TRUE(NoPortsVerdict(false, true).Text.startsWith("No MIDI input is chosen."));
    EXPECT_TRUE(NoPortsVerdict(true, false).Text.startsWith("No MIDI output is chosen."));
    EXPECT_TRUE(NoPortsVerdict(false, false).Text.startsWith("No MIDI input and no MIDI output"));
}

} // namespace
