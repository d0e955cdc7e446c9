#include "midi/DeviceNames.h"

#include "support/InProcessMidiService.h"
#include "midi/RtMidiService.h"
#include "midi/TMidiInput.h"
#include "midi/TMidiOutput.h"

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
    std::fflush(stderr);
    FILE* capture = std::tmpfile();
    const int saved = dup(2);
    dup2(fileno(capture), 2);
    run();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::string text;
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
    const auto devices = ListDevices(ports, true, "Corvanel");
    EXPECT_EQ(Names(devices), (std::vector<std::string>{
                                  "Midi Through:Midi Through Port-0",
                                  "USB MIDI:USB MIDI MIDI 1 20:0",
                                  "USB MIDI:USB MIDI MIDI 1 24:0",
                                  "Synth 2:Port 7",
                              }));
    EXPECT_EQ(devices[0].PortName, ports[0]);
}

TEST(DeviceNames, OwnPortsAreLeftOutAndJackNamesStayAsTheyCome) {
    const std::vector<std::string> ports = {
        "Corvanel:Output",  "Corvanel-01:Output",        "Corvanel Emulator:out 1",
        "CorvanelPeer:out", "system:midi_capture_1 2:0",
    };
    EXPECT_EQ(Names(ListDevices(ports, false, "Corvanel")),
              (std::vector<std::string>{"Corvanel Emulator:out 1", "CorvanelPeer:out",
                                        "system:midi_capture_1 2:0"}));
}

TEST(MidiApiChoice, UnreachableServiceGivesEmptyListsQuietly) {
    setenv("JACK_DEFAULT_SERVER", "corvanel-no-such-server", 1);
    for (const char* variable : {"none", "jack"}) {
        setenv("CORVANEL_MIDI_API", variable, 1);
        const std::string printed = StandardErrorOf([&] {
            EXPECT_EQ(ChooseMidiApi(), MidiSystem::None) << variable;
            for (const MidiSystem system : {MidiSystem::None, MidiSystem::Jack}) {
                auto service = std::make_shared<RtMidiService>(system);
                EXPECT_TRUE(TMidiInput(service).Names().isEmpty());
                EXPECT_TRUE(TMidiOutput(service).Names().isEmpty());
            }
        });
        EXPECT_EQ(printed, "") << variable;
    }
    unsetenv("CORVANEL_MIDI_API");
    unsetenv("JACK_DEFAULT_SERVER");
}
