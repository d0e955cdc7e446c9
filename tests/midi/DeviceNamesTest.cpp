#include "midi/DeviceNames.h"

#include "midi/InProcessMidiService.h"
#include "midi/RtMidiService.h"
#include "midi/TMidiInput.h"
#include "midi/TMidiOutput.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

std::vector<std::string> Names(const std::vector<MidiDeviceEntry>& Devices) {
    std::vector<std::string> Result;
    for (const MidiDeviceEntry& Device : Devices)
        Result.push_back(Device.Name);
    return Result;
}

// Everything the process writes to stderr while Work runs.
template <typename Work> std::string StandardErrorOf(Work&& Run) {
    std::fflush(stderr);
    FILE* Capture = std::tmpfile();
    const int Saved = dup(2);
    dup2(fileno(Capture), 2);
    Run();
    std::fflush(stderr);
    dup2(Saved, 2);
    close(Saved);
    std::string Text;
    std::rewind(Capture);
    for (int Character; (Character = std::fgetc(Capture)) != EOF;)
        Text += static_cast<char>(Character);
    std::fclose(Capture);
    return Text;
}

} // namespace

TEST(DeviceNames, AlsaNamesLoseTheirAddressUnlessThatMakesTwoEqual) {
    const std::vector<std::string> Ports = {
        "Midi Through:Midi Through Port-0 14:0",
        "USB MIDI:USB MIDI MIDI 1 20:0",
        "USB MIDI:USB MIDI MIDI 1 24:0",
        "Corvanel:Input 128:0",
        "Synth 2:Port 7 130:1",
    };
    const auto Devices = ListDevices(Ports, true, "Corvanel");
    EXPECT_EQ(Names(Devices), (std::vector<std::string>{
                                  "Midi Through:Midi Through Port-0",
                                  "USB MIDI:USB MIDI MIDI 1 20:0",
                                  "USB MIDI:USB MIDI MIDI 1 24:0",
                                  "Synth 2:Port 7",
                              }));
    EXPECT_EQ(Devices[0].PortName, Ports[0]);
}

TEST(DeviceNames, OwnPortsAreLeftOutAndJackNamesStayAsTheyCome) {
    const std::vector<std::string> Ports = {
        "Corvanel:Output",  "Corvanel-01:Output",        "Corvanel Emulator:out 1",
        "CorvanelPeer:out", "system:midi_capture_1 2:0",
    };
    EXPECT_EQ(Names(ListDevices(Ports, false, "Corvanel")),
              (std::vector<std::string>{"Corvanel Emulator:out 1", "CorvanelPeer:out",
                                        "system:midi_capture_1 2:0"}));
}

TEST(MidiApiChoice, UnreachableServiceGivesEmptyListsQuietly) {
    setenv("JACK_DEFAULT_SERVER", "corvanel-no-such-server", 1);
    for (const char* Variable : {"none", "jack"}) {
        setenv("CORVANEL_MIDI_API", Variable, 1);
        const std::string Printed = StandardErrorOf([&] {
            EXPECT_EQ(ChooseMidiApi(), MidiSystem::None) << Variable;
            for (const MidiSystem System : {MidiSystem::None, MidiSystem::Jack}) {
                auto Service = std::make_shared<RtMidiService>(System);
                EXPECT_TRUE(TMidiInput(Service).Names().isEmpty());
                EXPECT_TRUE(TMidiOutput(Service).Names().isEmpty());
            }
        });
        EXPECT_EQ(Printed, "") << Variable;
    }
    unsetenv("CORVANEL_MIDI_API");
    unsetenv("JACK_DEFAULT_SERVER");
}
