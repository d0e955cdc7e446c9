#include "MidiRecorder.h"
#include "MidiWatchLog.h"
#include "corvanel-tool/PortsCommand.h"
#include "midi/JackMidiService.h"
#include "midi/MidiSystemChoice.h"
#include "midi/TMidiInput.h"
#include "midi/TMidiOutput.h"
#include "support/JackServer.h"
#include "support/SynthPeer.h"

#include <atomic>
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The initialiser is what matters here: it registers the environment before main runs, and
// GoogleTest then owns the object and sets it up ahead of the first test.
const auto* const Server = ::testing::AddGlobalTestEnvironment(new JackServerEnvironment);

// Long enough for any loaded machine; a passing test never waits for it.
constexpr auto Patience = 10s;

// A client of the test's own whose every cycle takes Delay. Connected to the program's input, it
// holds the program's client back by that much in each cycle.
class SlowFeeder {
public:
    static constexpr const char* PortName = "SlowFeeder:out";

    explicit SlowFeeder(std::chrono::microseconds delay) : Delay(delay) {
        jack_status_t status;
        // With JackNoStartServer the call fails when no server runs, instead of launching one.
        Client = jack_client_open("SlowFeeder", JackNoStartServer, &status);
        if (!Client)
            throw std::runtime_error("the slow feeder gets no JACK client");
        Port = jack_port_register(Client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback(Client, &SlowFeeder::Process, this);
        // Activation comes last, because Process may run from this moment on and reads Port.
        jack_activate(Client);
    }
    ~SlowFeeder() {
        // Once deactivated, JACK no longer calls Process with this object, so it can go.
        jack_deactivate(Client);
        jack_client_close(Client);
    }
    SlowFeeder(const SlowFeeder&) = delete;
    SlowFeeder& operator=(const SlowFeeder&) = delete;

private:
    static int Process(jack_nframes_t frames, void* self) {
        auto& feeder = *static_cast<SlowFeeder*>(self);
        // JACK does not empty a MIDI output buffer by itself; without this, stale content could be
        // sent on in each cycle.
        jack_midi_clear_buffer(jack_port_get_buffer(feeder.Port, frames));
        // Sleeping in a process callback is normally forbidden; here the delay is the whole
        // purpose.
        std::this_thread::sleep_for(feeder.Delay);
        return 0;
    }

    const std::chrono::microseconds Delay;
    jack_client_t* Client = nullptr;
    jack_port_t* Port = nullptr;
};

class JackMidiTest : public ::testing::Test {
protected:
    void OpenInput() {
        const int device = Input.Names().indexOf(QString::fromStdString(Peer->OutputName()));
        ASSERT_GE(device, 0) << Input.Names().join(", ").toStdString();
        Recorder.Attach(Input);
        Input.Open(device);
        ASSERT_TRUE(Recorder.WaitUntilHeard([&](const auto& probe) { Peer->Send(probe); }, Patience));
    }
    void OpenOutput() {
        const int device = Output.Names().indexOf(QString::fromStdString(Peer->InputName()));
        ASSERT_GE(device, 0) << Output.Names().join(", ").toStdString();
        Output.Open(device);
    }

    std::unique_ptr<SynthPeer> Peer = std::make_unique<SynthPeer>("TestPeer");
    std::shared_ptr<MidiService> Service = ChooseMidiService().Service;
    // Before the ports, so that it outlives their callbacks.
    MidiRecorder Recorder;
    TMidiInput Input{Service};
    TMidiOutput Output{Service};
};

} // namespace

TEST_F(JackMidiTest, PeerPortsAreListedByNameAndOwnPortsAreNot) {
    EXPECT_NE(dynamic_cast<JackMidiService*>(Service.get()), nullptr);
    EXPECT_TRUE(Input.Names().contains(QString::fromStdString(Peer->OutputName())));
    EXPECT_TRUE(Output.Names().contains(QString::fromStdString(Peer->InputName())));
    // The program's own ports have to be open, or there would be nothing to leave out of the
    // lists.
    OpenInput();
    OpenOutput();
    for (const QString& name : TMidiInput(Service).Names() + TMidiOutput(Service).Names())
        EXPECT_FALSE(name.startsWith("Corvanel")) << name.toStdString();
}

TEST_F(JackMidiTest, PortsCommandChoosesJackAndListsThePeer) {
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunPortsCommand(ChooseMidiService().Service, out, err), 0);
    EXPECT_EQ(err.str(), "");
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
    // Messages shorter than three bytes are filled up with zeros: C0 05 is reported as C0 05 00,
    // and F8 as F8 00 00.
    EXPECT_EQ(Recorder.Shorts(), (std::vector<MidiRecorder::Short>{
                                     {0xC0, 0x05, 0x00}, {0xB3, 0x07, 0x64}, {0xF8, 0x00, 0x00}}));

    Output.SendShort(0xC2, 0x0B, 0x7F);
    Output.SendShort(0xB0, 0x4A, 0x40);
    ASSERT_TRUE(Peer->WaitForMessages(2, Patience));
    // A program change has a single data byte, so the 0x7F passed to SendShort must not be sent.
    EXPECT_EQ(Peer->Received(),
              (std::vector<SynthPeer::Message>{{0xC2, 0x0B}, {0xB0, 0x4A, 0x40}}));
}

TEST_F(JackMidiTest, DumpsTravelBothWaysByteForByte) {
    OpenInput();
    OpenOutput();
    const auto shortMessage = SysExMessage(32);
    const auto tooLong = SysExMessage(5000);
    Peer->Send(shortMessage);
    Peer->Send(tooLong);
    ASSERT_TRUE(Recorder.WaitForSysExBytes(5032, Patience));
    std::vector<std::uint8_t> both = shortMessage;
    both.insert(both.end(), tooLong.begin(), tooLong.end());
    EXPECT_EQ(Recorder.SysExBytes(), both);
    for (const auto& piece : Recorder.Pieces())
        EXPECT_LE(piece.size(), 4096u);

    Output.SendLong(shortMessage);
    Output.SendLong(tooLong);
    ASSERT_TRUE(Peer->WaitForMessages(2, Patience));
    EXPECT_EQ(Peer->Received(), (std::vector<SynthPeer::Message>{shortMessage, tooLong}));
}

TEST_F(JackMidiTest, ClosingWhileThePeerFloodsIsSafe) {
    std::atomic<bool> Closed = false;
    std::atomic<int> lateCalls = 0;
    std::atomic<int> calls = 0;
    std::atomic<bool> flooding = true;
    std::jthread flood([&] {
        for (std::uint8_t value = 0; flooding; value = (value + 1) % 128) {
            Peer->Send({0xB0, 0x01, value});
            if (value == 0)
                std::this_thread::sleep_for(1ms);
        }
    });
    // However the test ends, the flood ends before the peer goes.
    struct StopOnExit {
        std::atomic<bool>& Flag;
        ~StopOnExit() { Flag = false; }
    } stopFlood{flooding};
    const int device = Input.Names().indexOf(QString::fromStdString(Peer->OutputName()));
    ASSERT_GE(device, 0);
    Input.OnShortMessage = [&](std::uint8_t, std::uint8_t, std::uint8_t) {
        ++calls;
        if (Closed)
            ++lateCalls;
    };
    for (int round = 0; round < 20; ++round) {
        Closed = false;
        const int before = calls;
        Input.Open(device);
        // Close while messages are arriving, not before the first one.
        const auto deadline = std::chrono::steady_clock::now() + Patience;
        while (calls == before && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        Input.Close();
        Closed = true;
    }
    EXPECT_GE(calls, 20);
    EXPECT_EQ(lateCalls, 0);
}

TEST_F(JackMidiTest, PeerThatVanishesLeavesThePortsUsable) {
    OpenInput();
    OpenOutput();
    Peer->Vanish();
    for (int attempt = 0; attempt < 10; ++attempt) {
        // Sending to a vanished peer may succeed or throw; both are accepted, but a MidiError must
        // carry a text.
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

// A client that joins the server during the run is reported and listed, and one that leaves is
// reported and gone from the lists; the program's own ports, opened meanwhile, never appear.
TEST_F(JackMidiTest, ClientThatComesAndGoesIsReportedAndFollowedByTheLists) {
    MidiWatchLog log(*Service);
    OpenOutput();
    auto late = std::make_unique<SynthPeer>("LatePeer");
    // Each check builds a new TMidiInput, so that it sees the names as they are now.
    ASSERT_TRUE(log.WaitUntil([&] { return TMidiInput(Service).Names().contains("LatePeer:out"); },
                              Patience));
    EXPECT_TRUE(TMidiOutput(Service).Names().contains("LatePeer In:in"));
    EXPECT_GE(log.Count(MidiSystemChange::DevicesChanged), 1);

    late.reset();
    ASSERT_TRUE(log.WaitUntil([&] { return !TMidiInput(Service).Names().contains("LatePeer:out"); },
                              Patience));
    EXPECT_FALSE(TMidiOutput(Service).Names().contains("LatePeer In:in"));
    EXPECT_EQ(log.Count(MidiSystemChange::ServerGone), 0);
    for (const QString& name : TMidiInput(Service).Names() + TMidiOutput(Service).Names())
        EXPECT_FALSE(name.startsWith("Corvanel")) << name.toStdString();
}

// The first messages after an output opens wait for the connection, so they arrive, once and in
// order, however soon they are sent.
TEST_F(JackMidiTest, FirstMessagesAfterAnOpenArriveOnce) {
    MidiWatchLog log(*Service);
    for (int round = 0; round < 20; ++round) {
        auto peer = std::make_unique<SynthPeer>("FreshPeer" + std::to_string(round));
        const QString name = QString::fromStdString(peer->InputName());
        ASSERT_TRUE(log.WaitUntil([&] { return TMidiOutput(Service).Names().contains(name); },
                                  Patience));
        TMidiOutput output(Service);
        output.Open(output.Names().indexOf(QString::fromStdString(peer->InputName())));
        output.SendShort(0xC0, 0x00, 0x7F);
        output.SendLong(SysExMessage(300));
        ASSERT_TRUE(peer->WaitForMessages(2, Patience)) << round;
        std::this_thread::sleep_for(30ms);
        EXPECT_EQ(peer->Received(),
                  (std::vector<SynthPeer::Message>{{0xC0, 0x00}, SysExMessage(300)}))
            << round;
    }
}

// What an output sent last is not read a second time once it closes: the server can still read
// the port in the cycle during which it closes. The slow feeder keeps the start of each cycle
// and the program's part in it far apart, and the closes fall at every point of the period.
TEST_F(JackMidiTest, AClosedOutputIsNotReadAgain) {
    MidiWatchLog log(*Service);
    SlowFeeder feeder(10ms);
    ASSERT_TRUE(log.WaitUntil(
        [&] {
            Input.ReadNames();
            return Input.Names().contains(SlowFeeder::PortName);
        },
        Patience));
    Input.Open(Input.Names().indexOf(SlowFeeder::PortName));
    std::vector<SynthPeer::Message> sent;
    for (int round = 0; round < 50; ++round) {
        OpenOutput();
        Output.SendShort(0xC0, std::uint8_t(round), 0);
        sent.push_back({0xC0, std::uint8_t(round)});
        ASSERT_TRUE(Peer->WaitForMessages(sent.size(), Patience)) << round;
        std::this_thread::sleep_for(round * 500us);
        Output.Close();
    }
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(Peer->Received(), sent);
}

// A client of the test's own that looks at the graph the way another program would.
class Observer {
public:
    Observer() {
        jack_status_t status;
        Client = jack_client_open("Observer", JackNoStartServer, &status);
        if (!Client)
            throw std::runtime_error("the observer gets no JACK client");
        jack_set_port_registration_callback(
            Client,
            [](jack_port_id_t, int registered, void* gone) {
                if (!registered)
                    ++*static_cast<std::atomic<int>*>(gone);
            },
            &PortsGone);
        jack_activate(Client);
    }
    ~Observer() { jack_client_close(Client); }
    Observer(const Observer&) = delete;
    Observer& operator=(const Observer&) = delete;

    std::vector<std::string> PortNames(const char* pattern) const {
        std::vector<std::string> names;
        const char** ports = jack_get_ports(Client, pattern, nullptr, 0);
        for (const char** port = ports; port && *port; ++port)
            names.emplace_back(*port);
        jack_free(ports);
        return names;
    }
    bool HasClient(const char* name) const {
        char* uuid = jack_get_uuid_for_client_name(Client, name);
        jack_free(uuid);
        return uuid != nullptr;
    }

    // Ports unregistered since the observer came.
    std::atomic<int> PortsGone = 0;

private:
    jack_client_t* Client = nullptr;
};

template <typename Condition> bool Eventually(Condition&& condition) {
    const auto deadline = std::chrono::steady_clock::now() + Patience;
    while (!condition() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    return condition();
}

// One client serves every port: the program shows up in the graph once however many it opens.
// A closed port stays registered and is what the next open of its direction uses.
TEST_F(JackMidiTest, OneClientServesEveryPortAndKeepsTheClosedOnes) {
    OpenInput();
    OpenOutput();
    TMidiInput thru(Service);
    thru.Open(thru.Names().indexOf(QString::fromStdString(Peer->OutputName())));
    const Observer observer;
    const std::vector<std::string> expected = {"Corvanel:Input", "Corvanel:Output",
                                               "Corvanel:Input 2"};
    EXPECT_TRUE(Eventually([&] { return observer.PortNames("^Corvanel") == expected; }));

    thru.Close();
    Output.Close();
    OpenOutput();
    thru.Open(thru.Names().indexOf(QString::fromStdString(Peer->OutputName())));
    Output.SendShort(0xC2, 0x0B, 0);
    ASSERT_TRUE(Peer->WaitForMessages(1, Patience));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(observer.PortNames("^Corvanel"), expected);
    EXPECT_EQ(observer.PortsGone, 0);
}

// With no port open, the program's client that the server wakes in every cycle closes, while
// the lists and their reports go on; the ports opened next carry MIDI both ways again.
TEST_F(JackMidiTest, WithNoPortOpenTheClientClosesAndTheNextOpensWork) {
    MidiWatchLog log(*Service);
    const Observer observer;
    OpenInput();
    OpenOutput();
    EXPECT_TRUE(observer.HasClient(JackMidiService::ClientName));
    Input.Close();
    Output.Close();
    ASSERT_TRUE(Eventually([&] { return !observer.HasClient(JackMidiService::ClientName); }));

    auto late = std::make_unique<SynthPeer>("LatePeer");
    ASSERT_TRUE(log.WaitUntil([&] { return TMidiInput(Service).Names().contains("LatePeer:out"); },
                              Patience));
    MidiRecorder recorder;
    TMidiInput input(Service);
    TMidiOutput output(Service);
    recorder.Attach(input);
    input.Open(input.Names().indexOf("LatePeer:out"));
    output.Open(output.Names().indexOf(QString::fromStdString(late->InputName())));
    ASSERT_TRUE(recorder.WaitUntilHeard([&](const auto& probe) { late->Send(probe); }, Patience));
    late->Send({0xB3, 0x07, 0x64});
    ASSERT_TRUE(recorder.WaitForShorts(1, Patience));
    EXPECT_EQ(recorder.Shorts(), (std::vector<MidiRecorder::Short>{{0xB3, 0x07, 0x64}}));
    output.SendShort(0xC2, 0x0B, 0);
    ASSERT_TRUE(late->WaitForMessages(1, Patience));
    EXPECT_EQ(late->Received(), (std::vector<SynthPeer::Message>{{0xC2, 0x0B}}));
    input.Close();
    output.Close();
}
