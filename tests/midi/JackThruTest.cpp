#include "editor/XEditorMidi.h"
#include "midi/MidiSystemChoice.h"
#include "model/XSynthesizer.h"
#include "support/JackServer.h"
#include "support/SynthPeer.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <stdexcept>

namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

constexpr auto Patience = 10s;

// A client of the test's own that plays a note on channel 3 in every cycle, as a keyboard
// played through thru without pause.
class NoteFeeder {
public:
    static constexpr const char* PortName = "NoteFeeder:out";

    NoteFeeder() {
        jack_status_t status;
        Client = jack_client_open("NoteFeeder", JackNoStartServer, &status);
        if (!Client)
            throw std::runtime_error("the note feeder gets no JACK client");
        Port = jack_port_register(Client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback(Client, &NoteFeeder::Process, this);
        jack_activate(Client);
    }
    ~NoteFeeder() {
        jack_deactivate(Client);
        jack_client_close(Client);
    }
    NoteFeeder(const NoteFeeder&) = delete;
    NoteFeeder& operator=(const NoteFeeder&) = delete;

private:
    static int Process(jack_nframes_t frames, void* self) {
        void* buffer = jack_port_get_buffer(static_cast<NoteFeeder*>(self)->Port, frames);
        jack_midi_clear_buffer(buffer);
        const jack_midi_data_t note[] = {0x92, 60, 100};
        jack_midi_event_write(buffer, 0, note, sizeof note);
        return 0;
    }

    jack_client_t* Client = nullptr;
    jack_port_t* Port = nullptr;
};

// A period of 256 frames, as a desktop runs, so that a step's few cycles are what it waits for.
JackServer::Options DesktopPeriod() {
    JackServer::Options options;
    options.PeriodFrames = 256;
    return options;
}

} // namespace

// While notes arrive at the thru input in every cycle and go on to the output, the output is
// chosen again and again: no step waits for the forwarding, and forwarding goes on afterwards on
// the synthesizer's channel.
TEST(JackThru, ChoosingTheOutputAgainWhileThruTrafficFlowsNeverWaits) {
    JackServer server(DesktopPeriod());
    server.MakeDefault();
    SynthPeer peer("ThruPeer");
    NoteFeeder feeder;
    XSynthesizer synthesizer;
    synthesizer.Channel = 5;
    XEditorMidi midi(synthesizer, ChooseMidiService().Service);
    midi.SetChosenName(XDeviceSetting::Thru, NoteFeeder::PortName);
    midi.SetChosenName(XDeviceSetting::Output, QString::fromStdString(peer.InputName()));
    midi.OpenChosenDevices();
    ASSERT_TRUE(midi.IsOpen(XDeviceSetting::Thru));
    ASSERT_TRUE(midi.IsOpen(XDeviceSetting::Output));
    ASSERT_TRUE(peer.WaitForMessages(1, Patience));

    // No step waits for the forwarding, nor for the server.
    Steady::duration longest{};
    for (int round = 0; round < 200; ++round) {
        const Steady::time_point start = Steady::now();
        midi.Choose(XDeviceSetting::Output, midi.ChosenPosition(XDeviceSetting::Output));
        longest = std::max(longest, Steady::now() - start);
        ASSERT_TRUE(midi.IsOpen(XDeviceSetting::Output)) << round;
    }
    EXPECT_LT(longest, 100ms) << "the longest step took "
                              << std::chrono::duration<double, std::milli>(longest).count()
                              << " ms";

    const std::size_t before = peer.Received().size();
    ASSERT_TRUE(peer.WaitForMessages(before + 1, Patience));
    EXPECT_EQ(peer.Received().back(), (SynthPeer::Message{0x95, 60, 100}));
    const Steady::time_point closing = Steady::now();
    midi.CloseAll();
    EXPECT_LT(Steady::now() - closing, 100ms);
}
