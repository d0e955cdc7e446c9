#include "MidiRecorder.h"
#include "corvanel-tool/PortsCommand.h"
#include "midi/RtMidiService.h"
#include "midi/TMidiInput.h"
#include "midi/TMidiOutput.h"
#include "support/JackServer.h"
#include "support/SynthPeer.h"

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
        const int device = Input.Names().indexOf(QString::fromStdString(Peer->OutputName()));
        ASSERT_GE(device, 0) << Input.Names().join(", ").toStdString();
        Recorder.Attach(Input);
        Input.Open(device);
    }
    void OpenOutput() {
        const int device = Output.Names().indexOf(QString::fromStdString(Peer->InputName()));
        ASSERT_GE(device, 0) << Output.Names().join(", ").toStdString();
        Output.Open(device);
    }

    std::unique_ptr<SynthPeer> Peer = std::make_unique<SynthPeer>("TestPeer");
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
    for (const QString& name : TMidiInput(Service).Names() + TMidiOutput(Service).Names())
        EXPECT_FALSE(name.startsWith("Corvanel")) << name.toStdString();
}

TEST_F(JackMidiTest, PortsCommandChoosesJackAndListsThePeer) {
    std::ostringstream out;
    EXPECT_EQ(RunPortsCommand(out), 0);
    EXPECT_NE(out.str().find("Input devices:\n  0 <None>\n  1 " + Peer->OutputName() + "\n"),
              std::string::npos)
        << out.str();
    EXPECT_NE(out.str().find("Output devices:\n  0 <None>\n  1 " + Peer->InputName() + "\n"),
              std::string::npos)
        << out.str();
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
    EXPECT_EQ(Peer->Received(),
              (std::vector<SynthPeer::Message>{{0xC2, 0x0B}, {0xB0, 0x4A, 0x40}}));
}

TEST_F(JackMidiTest, DumpsTravelBothWaysByteForByte) {
    OpenInput();
    OpenOutput();
    const auto Short = SysExMessage(32);
    const auto Long = SysExMessage(5000);
    Peer->Send(Short);
    Peer->Send(Long);
    ASSERT_TRUE(Recorder.WaitForSysExBytes(5032, Patience));
    std::vector<std::uint8_t> both = Short;
    both.insert(both.end(), Long.begin(), Long.end());
    EXPECT_EQ(Recorder.SysExBytes(), both);
    for (const auto& piece : Recorder.Pieces())
        EXPECT_LE(piece.size(), 4096u);

    Output.SendLong(Short);
    Output.SendLong(Long);
    ASSERT_TRUE(Peer->WaitForMessages(2, Patience));
    EXPECT_EQ(Peer->Received(), (std::vector<SynthPeer::Message>{Short, Long}));
}

TEST_F(JackMidiTest, ClosingWhileThePeerFloodsIsSafe) {
    std::atomic<bool> Closed = false;
    std::atomic<int> lateCalls = 0;
    std::atomic<int> Calls = 0;
    std::atomic<bool> flooding = true;
    std::thread flood([&] {
        for (std::uint8_t value = 0; flooding; value = (value + 1) % 128) {
            Peer->Send({0xB0, 0x01, value});
            if (value == 0)
                std::this_thread::sleep_for(1ms);
        }
    });
    const int device = Input.Names().indexOf(QString::fromStdString(Peer->OutputName()));
    ASSERT_GE(device, 0);
    Input.OnShortMessage = [&](std::uint8_t, std::uint8_t, std::uint8_t) {
        ++Calls;
        if (Closed)
            ++lateCalls;
    };
    for (int round = 0; round < 20; ++round) {
        Closed = false;
        const int before = Calls;
        Input.Open(device);
        // Close while messages are arriving, not before the first one.
        const auto deadline = std::chrono::steady_clock::now() + Patience;
        while (Calls == before && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        Input.Close();
        Closed = true;
    }
    flooding = false;
    flood.join();
    EXPECT_GE(Calls, 20);
    EXPECT_EQ(lateCalls, 0);
}

TEST_F(JackMidiTest, PeerThatVanishesLeavesThePortsUsable) {
    OpenInput();
    OpenOutput();
    Peer->Vanish();
    for (int attempt = 0; attempt < 10; ++attempt) {
        try {
            Output.SendShort(0xB0, 0x07, 0x10);
            Output.SendLong(SysExMessage(32));
        } catch (const MidiError& error) {
            EXPECT_STRNE(error.what(), "");
        }
        std::this_thread::sleep_for(10ms);
    }
    Input.Close();
    Output.Close();
    EXPECT_FALSE(Input.IsOpen());
    EXPECT_FALSE(Output.IsOpen());
}
