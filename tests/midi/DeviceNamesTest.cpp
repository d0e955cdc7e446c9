/*
 * Checks how port names become device lists, what the chosen MIDI service says and lists when no
 * system answers, and which ALSA announce events count as a change of devices. The list tests feed
 * fixed names to ListDevices and so need no MIDI system. The choice tests steer ChooseMidiService
 * through environment variables, then ask the service for its lists through an input and an
 * output. The last test builds its events by hand and passes them straight to the decoder.
 */
#include "midi/DeviceNames.h"

#include "midi/AlsaAnnounceWatch.h"
#include "midi/RtMidiService.h"
#include "midi/TMidiInput.h"
#include "midi/TMidiOutput.h"
#include "support/InProcessMidiService.h"

#include <alsa/asoundlib.h>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

std::vector<std::string> Names(const std::vector<MidiDeviceEntry>& devices) {
    std::vector<std::string> result;
    for (const MidiDeviceEntry& device : devices)
        result.push_back(device.Name);
    return result;
}

// Everything the process writes to stderr while Work runs.
template <typename Work> std::string StandardErrorOf(Work&& run) {
    // Text buffered earlier belongs to the real stderr, so it must leave before the descriptor is
    // switched. The second flush, after the run, likewise gets the run's own text into the capture
    // before descriptor 2 is restored.
    std::fflush(stderr);
    FILE* capture = std::tmpfile();
    const int saved = dup(2);
    // Switching descriptor 2 itself, not just the stream, also catches what libraries write to it
    // directly.
    dup2(fileno(capture), 2);
    run();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::string text;
    // The duplicated descriptor shares its file offset with the capture, which now stands at the
    // end of the written text.
    std::rewind(capture);
    for (int character; (character = std::fgetc(capture)) != EOF;)
        text += static_cast<char>(character);
    std::fclose(capture);
    return text;
}

} // namespace

TEST(DeviceNames, AlsaNamesLoseTheirAddressUnlessThatMakesTwoEqual) {
    const std::vector<std::string> ports = {
        "Midi Through:Midi Through Port-0 14:0",
        "USB MIDI:USB MIDI MIDI 1 20:0",
        "USB MIDI:USB MIDI MIDI 1 24:0",
        "Corvanel:Input 128:0",
        "Synth 2:Port 7 130:1",
    };
    // The two USB ports would read the same without 20:0 and 24:0, so they keep them, while the
    // first and last names lose 14:0 and 130:1. The port of the client named in the last argument
    // is left out.
    const auto devices = ListDevices(ports, true, "Corvanel");
    EXPECT_EQ(Names(devices), (std::vector<std::string>{
                                  "Midi Through:Midi Through Port-0",
                                  "USB MIDI:USB MIDI MIDI 1 20:0",
                                  "USB MIDI:USB MIDI MIDI 1 24:0",
                                  "Synth 2:Port 7",
                              }));
    // Only the displayed name is shortened; the entry still holds the full port name.
    EXPECT_EQ(devices[0].PortName, ports[0]);
}

TEST(DeviceNames, OwnPortsAreLeftOutAndJackNamesStayAsTheyCome) {
    const std::vector<std::string> ports = {
        "Corvanel:Output",  "Corvanel-01:Output",        "Corvanel Emulator:out 1",
        "CorvanelPeer:out", "system:midi_capture_1 2:0",
    };
    // Corvanel-01 counts as an own client, since JACK numbers a client whose name is taken, but
    // names that merely begin with the same letters stay. With false as the second argument, the
    // trailing 2:0 is kept although nothing collides.
    EXPECT_EQ(Names(ListDevices(ports, false, "Corvanel")),
              (std::vector<std::string>{"Corvanel Emulator:out 1", "CorvanelPeer:out",
                                        "system:midi_capture_1 2:0"}));
}

TEST(MidiApiChoice, UnreachableServiceGivesEmptyListsQuietly) {
    // Naming a server that does not run keeps a JACK server on the test machine from answering.
    setenv("JACK_DEFAULT_SERVER", "corvanel-no-such-server", 1);
    for (const char* variable : {"none", "jack"}) {
        setenv("CORVANEL_MIDI_API", variable, 1);
        const std::string printed = StandardErrorOf([&] {
            const MidiChoice choice = ChooseMidiService();
            EXPECT_EQ(choice.System, MidiSystem::None) << variable;
            const std::shared_ptr<MidiService> service = choice.Service;
            EXPECT_TRUE(TMidiInput(service).Names().isEmpty());
            EXPECT_TRUE(TMidiOutput(service).Names().isEmpty());
        });
        EXPECT_EQ(printed, "") << variable;
    }
    unsetenv("CORVANEL_MIDI_API");
    unsetenv("JACK_DEFAULT_SERVER");
}

// What each value of the variable gives when no system answers: a note that says what starts
// one, or for an unknown value a refusal that names the accepted values.
TEST(MidiApiChoice, ServiceWithoutASystemSaysWhyAndWhatStartsOne) {
    setenv("JACK_DEFAULT_SERVER", "corvanel-no-such-server", 1);
    struct Case {
        const char* Variable;
        // Pieces of text the note must contain; an empty list demands an empty note.
        std::vector<std::string> Mentions;
        bool Refused;
    };
    const std::vector<Case> cases = {
        {"none", {}, false},
        {"jack", {"JACK", "jackd", "snd-seq"}, false},
        {"alsa", {"ALSA sequencer", "snd-seq", "jackd"}, false},
        {"", {"ALSA sequencer", "JACK server", "snd-seq", "jackd"}, false},
        {"pulse", {"\"pulse\"", "alsa, jack and none"}, true},
    };
    for (const Case& tried : cases) {
        setenv("CORVANEL_MIDI_API", tried.Variable, 1);
        // An answering sequencer would make the expected MidiSystem::None wrong. The none case is
        // exempt and comes first in the table, so it is checked even then.
        if (AlsaAnswers() && std::string(tried.Variable) != "none")
            GTEST_SKIP() << "the ALSA sequencer answers on this machine";
        const MidiChoice choice = ChooseMidiService();
        const std::shared_ptr<MidiService> service = choice.Service;
        const MidiNote note = service->Note();
        EXPECT_EQ(choice.System, MidiSystem::None) << tried.Variable;
        EXPECT_EQ(choice.Asked, tried.Variable);
        EXPECT_EQ(note.Text.empty(), tried.Mentions.empty()) << tried.Variable << ": " << note.Text;
        for (const std::string& mention : tried.Mentions)
            EXPECT_NE(note.Text.find(mention), std::string::npos)
                << tried.Variable << ": " << note.Text;
        EXPECT_EQ(note.Refused, tried.Refused) << tried.Variable;
        EXPECT_TRUE(TMidiInput(service).Names().isEmpty());
        EXPECT_TRUE(TMidiOutput(service).Names().isEmpty());
    }
    unsetenv("CORVANEL_MIDI_API");
    unsetenv("JACK_DEFAULT_SERVER");
}

// The announce port's events decode into the change that JACK's registration callbacks make;
// the events about subscriptions and the like are no change of the lists.
TEST(AlsaAnnounceWatch, ClientAndPortEventsAreDeviceChanges) {
    const std::vector<std::pair<snd_seq_event_type_t, bool>> events = {
        {SND_SEQ_EVENT_CLIENT_START, true},     {SND_SEQ_EVENT_CLIENT_EXIT, true},
        {SND_SEQ_EVENT_CLIENT_CHANGE, true},    {SND_SEQ_EVENT_PORT_START, true},
        {SND_SEQ_EVENT_PORT_EXIT, true},        {SND_SEQ_EVENT_PORT_CHANGE, true},
        {SND_SEQ_EVENT_PORT_SUBSCRIBED, false}, {SND_SEQ_EVENT_PORT_UNSUBSCRIBED, false},
        {SND_SEQ_EVENT_NOTEON, false},          {SND_SEQ_EVENT_SYSEX, false},
    };
    for (const auto& [type, isChange] : events) {
        snd_seq_event_t event{};
        event.type = type;
        event.source = {SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE};
        // The client and port the event tells of, here 130:0, as opposed to its source, the
        // system's announce port.
        event.data.addr = {130, 0};
        const std::optional<MidiSystemChange> change = DecodeAnnounce(event);
        // The event type is a byte-sized integer that would print as a character, hence the int in
        // the message.
        EXPECT_EQ(change, isChange ? std::optional(MidiSystemChange::DevicesChanged) : std::nullopt)
            << int(type);
    }
}
