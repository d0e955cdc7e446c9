#include "MidiPeer.h"
#include "MidiRecorder.h"
#include "corvanel-tool/PortsCommand.h"
#include "midi/RtMidiService.h"
#include "midi/TMidiInput.h"
#include "midi/TMidiOutput.h"
#include "support/JackServer.h"

#include <atomic>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

namespace {

using namespace std::chrono_literals;

const auto* const Server = ::testing::AddGlobalTestEnvironment(new JackServerEnvironment);

// Long enough for any loaded machine; a passing test never waits for it.
constexpr auto Patience = 10s;

class JackMidiTest : public ::testing::Test {
protected:
    void OpenInput() {
        const int Device = Input.Names().indexOf(QString::fromStdString(Peer->OutputName()));
        ASSERT_GE(Device, 0) << Input.Names().join(", ").toStdString();
        Recorder.Attach(Input);
        Input.Open(Device);
    }
    void OpenOutput() {
        const int Device = Output.Names().indexOf(QString::fromStdString(Peer->InputName()));
        ASSERT_GE(Device, 0) << Output.Names().join(", ").toStdString();
        Output.Open(Device);
    }

    std::unique_ptr<MidiPeer> Peer = std::make_unique<MidiPeer>();
    std::shared_ptr<RtMidiService> Service = std::make_shared<RtMidiService>(ChooseMidiApi());
    TMidiInput Input{Service};
    TMidiOutput Output{Service};
    MidiRecorder Recorder;
};

} // namespace

TEST_F(JackMidiTest, PeerPortsAreListedByNameAndOwnPortsAreNot) {
    EXPECT_EQ(Service->System(), MidiSystem::Jack);
    EXPECT_TRUE(Input.Names().contains(QString::fromStdString(Peer->OutputName())));
    EXPECT_TRUE(Output.Names().contains(QString::fromStdString(Peer->InputName())));
    OpenInput();
    OpenOutput();
    for (const QString& Name : TMidiInput(Service).Names() + TMidiOutput(Service).Names())
        EXPECT_FALSE(Name.startsWith("Corvanel")) << Name.toStdString();
}

TEST_F(JackMidiTest, PortsCommandChoosesJackAndListsThePeer) {
    std::ostringstream Out;
    EXPECT_EQ(RunPortsCommand(Out), 0);
    EXPECT_NE(Out.str().find("Input devices:\n  0 <None>\n  1 " + Peer->OutputName() + "\n"),
              std::string::npos)
        << Out.str();
    EXPECT_NE(Out.str().find("Output devices:\n  0 <None>\n  1 " + Peer->InputName() + "\n"),
              std::string::npos)
        << Out.str();
}

TEST_F(JackMidiTest, ShortMessagesTravelBothWays) {
    OpenInput();
    OpenOutput();
    Peer->Send({0xC0, 0x05});
    Peer->Send({0xB3, 0x07, 0x64});
    Peer->Send({0xF8});
    ASSERT_TRUE(Recorder.WaitForShorts(3, Patience));
    EXPECT_EQ(Recorder.Shorts(), (std::vector<MidiRecorder::Short>{
                                     {0xC0, 0x05, 0x00}, {0xB3, 0x07, 0x64}, {0xF8, 0x00, 0x00}}));

    Output.SendShort(0xC2, 0x0B, 0x7F);
    Output.SendShort(0xB0, 0x4A, 0x40);
    ASSERT_TRUE(Peer->WaitForMessages(2, Patience));
    EXPECT_EQ(Peer->Received(), (std::vector<MidiPeer::Message>{{0xC2, 0x0B}, {0xB0, 0x4A, 0x40}}));
}

TEST_F(JackMidiTest, DumpsTravelBothWaysByteForByte) {
    OpenInput();
    OpenOutput();
    const auto Short = SysExMessage(32);
    const auto Long = SysExMessage(5000);
    Peer->Send(Short);
    Peer->Send(Long);
    ASSERT_TRUE(Recorder.WaitForSysExBytes(5032, Patience));
    std::vector<std::uint8_t> Both = Short;
    Both.insert(Both.end(), Long.begin(), Long.end());
    EXPECT_EQ(Recorder.SysExBytes(), Both);
    for (const auto& Piece : Recorder.Pieces())
        EXPECT_LE(Piece.size(), 4096u);

    Output.SendLong(Short);
    Output.SendLong(Long);
    ASSERT_TRUE(Peer->WaitForMessages(2, Patience));
    EXPECT_EQ(Peer->Received(), (std::vector<MidiPeer::Message>{Short, Long}));
}

TEST_F(JackMidiTest, ClosingWhileThePeerFloodsIsSafe) {
    std::atomic<bool> Closed = false;
    std::atomic<int> LateCalls = 0;
    std::atomic<int> Calls = 0;
    std::atomic<bool> Flooding = true;
    std::thread Flood([&] {
        for (std::uint8_t Value = 0; Flooding; Value = (Value + 1) % 128) {
            Peer->Send({0xB0, 0x01, Value});
            if (Value == 0)
                std::this_thread::sleep_for(1ms);
        }
    });
    const int Device = Input.Names().indexOf(QString::fromStdString(Peer->OutputName()));
    ASSERT_GE(Device, 0);
    Input.OnShortMessage = [&](std::uint8_t, std::uint8_t, std::uint8_t) {
        ++Calls;
        if (Closed)
            ++LateCalls;
    };
    for (int Round = 0; Round < 20; ++Round) {
        Closed = false;
        const int Before = Calls;
        Input.Open(Device);
        // Close while messages are arriving, not before the first one.
        const auto Deadline = std::chrono::steady_clock::now() + Patience;
        while (Calls == Before && std::chrono::steady_clock::now() < Deadline)
            std::this_thread::sleep_for(1ms);
        Input.Close();
        Closed = true;
    }
    Flooding = false;
    Flood.join();
    EXPECT_GE(Calls, 20);
    EXPECT_EQ(LateCalls, 0);
}

TEST_F(JackMidiTest, PeerThatVanishesLeavesThePortsUsable) {
    OpenInput();
    OpenOutput();
    Peer->Vanish();
    for (int Attempt = 0; Attempt < 10; ++Attempt) {
        try {
            Output.SendShort(0xB0, 0x07, 0x10);
            Output.SendLong(SysExMessage(32));
        } catch (const MidiError& Error) {
            EXPECT_STRNE(Error.what(), "");
        }
        std::this_thread::sleep_for(10ms);
    }
    Input.Close();
    Output.Close();
    EXPECT_FALSE(Input.IsOpen());
    EXPECT_FALSE(Output.IsOpen());
}
