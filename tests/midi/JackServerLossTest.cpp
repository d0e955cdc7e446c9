#include "MidiRecorder.h"
#include "MidiWatchLog.h"
#include "midi/JackMidiService.h"
#include "midi/MidiSystemChoice.h"
#include "midi/TMidiInput.h"
#include "midi/TMidiOutput.h"
#include "support/JackServer.h"
#include "support/SynthPeer.h"

#include <atomic>
#include <gtest/gtest.h>
#include <jack/jack.h>

namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

constexpr auto Patience = 10s;

// How the server goes: killed, so that its clients get no word, or stopped, so that they are
// told to shut down.
struct ServerEnd {
    const char* Name;
    void (JackServer::*End)();
};

// Test listings name the case, not its bytes.
void PrintTo(const ServerEnd& end, std::ostream* out) {
    *out << end.Name;
}

// A bare client with one MIDI port each way that carries nothing: something for the ports to
// be open on when the server goes. Once the server has gone it is left as it is: libjack cannot
// take its ports away then, and closing a second client of a dead server crashes it.
class SilentClient {
public:
    SilentClient() {
        jack_status_t status;
        Client = jack_client_open("Silent", JackNoStartServer, &status);
        if (Client) {
            jack_on_shutdown(
                Client, [](void* down) { *static_cast<std::atomic<bool>*>(down) = true; }, &Down);
            jack_port_register(Client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
            jack_port_register(Client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
            jack_activate(Client);
        }
    }
    ~SilentClient() {
        if (Client && !Down)
            jack_client_close(Client);
    }
    SilentClient(const SilentClient&) = delete;
    SilentClient& operator=(const SilentClient&) = delete;

private:
    std::atomic<bool> Down = false;
    jack_client_t* Client = nullptr;
};

class JackServerLoss : public ::testing::TestWithParam<ServerEnd> {
protected:
    JackServerLoss() {
        Server.MakeDefault();
        Service = ChooseMidiService().Service;
    }

    static int Position(const QStringList& names, const std::string& name) {
        return int(names.indexOf(QString::fromStdString(name)));
    }

    JackServer Server;
    std::shared_ptr<MidiService> Service;
};

INSTANTIATE_TEST_SUITE_P(Ends, JackServerLoss,
                         ::testing::Values(ServerEnd{"Killed", &JackServer::Kill},
                                           ServerEnd{"Stopped", &JackServer::Stop}),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.Name); });

} // namespace

// The server goes while both ports are open on a peer: the service says so once, its lists
// empty, the dead ports take sends without complaint and close at once. A server started again
// under the same name is found by itself, and the ports work again once reopened.
TEST_P(JackServerLoss, IsReportedOnceAndAServerThatComesBackIsUsedAgain) {
    ASSERT_NE(dynamic_cast<JackMidiService*>(Service.get()), nullptr);
    MidiWatchLog log(*Service);
    auto silent = std::make_unique<SilentClient>();
    ASSERT_TRUE(log.WaitUntil(
        [&] {
            return Position(TMidiInput(Service).Names(), "Silent:out") >= 0 &&
                   Position(TMidiOutput(Service).Names(), "Silent:in") >= 0;
        },
        Patience));
    TMidiInput input(Service);
    TMidiOutput output(Service);
    input.Open(Position(input.Names(), "Silent:out"));
    output.Open(Position(output.Names(), "Silent:in"));

    (Server.*GetParam().End)();
    ASSERT_TRUE(
        log.WaitUntil([&] { return log.Count(MidiSystemChange::ServerGone) > 0; }, Patience));
    EXPECT_EQ(Service->InputCount(), 0);
    EXPECT_EQ(Service->OutputCount(), 0);
    EXPECT_NO_THROW(output.SendShort(0xB0, 0x07, 0x10));
    const Steady::time_point closing = Steady::now();
    input.Close();
    output.Close();
    EXPECT_LT(Steady::now() - closing, 500ms);
    silent.reset();

    Server.Restart();
    ASSERT_TRUE(
        log.WaitUntil([&] { return log.Count(MidiSystemChange::ServerBack) > 0; }, Patience));
    auto peer = std::make_unique<SynthPeer>("TestPeer");
    ASSERT_TRUE(log.WaitUntil(
        [&] {
            return Position(TMidiInput(Service).Names(), peer->OutputName()) >= 0 &&
                   Position(TMidiOutput(Service).Names(), peer->InputName()) >= 0;
        },
        Patience));
    MidiRecorder recorder;
    TMidiInput again(Service);
    TMidiOutput outAgain(Service);
    recorder.Attach(again);
    again.Open(Position(again.Names(), peer->OutputName()));
    outAgain.Open(Position(outAgain.Names(), peer->InputName()));
    ASSERT_TRUE(recorder.WaitUntilHeard([&](const auto& probe) { peer->Send(probe); }, Patience));
    peer->Send({0xB0, 0x07, 0x20});
    ASSERT_TRUE(recorder.WaitForShorts(1, Patience));
    outAgain.SendShort(0xC0, 0x03, 0);
    ASSERT_TRUE(peer->WaitForMessages(1, Patience));
    EXPECT_EQ(peer->Received(), (std::vector<SynthPeer::Message>{{0xC0, 0x03}}));
    EXPECT_EQ(log.Count(MidiSystemChange::ServerGone), 1);
    again.Close();
    outAgain.Close();
    peer.reset();
}
