/*
 * Runs the ports command against a service and compares its exit code, its listing and its error
 * text, first with fixed devices and then with the service chosen from the environment.
 */
#include "corvanel-tool/PortsCommand.h"

#include "midi/MidiSystemChoice.h"
#include "support/InProcessMidiService.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>

// Position 0 is the none entry, so the service's device 0, "Synth:out", is printed as 1.
TEST(PortsCommand, ListsBothDirectionsWithTheirPositionsAfterNone) {
    auto service = std::make_shared<InProcessMidiService>();
    service->SetDevices({"Synth:out", "Keys:out"}, {"Synth:in"});
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunPortsCommand(service, out, err), 0);
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(out.str(), "Input devices:\n"
                         "  0 <None>\n"
                         "  1 Synth:out\n"
                         "  2 Keys:out\n"
                         "Output devices:\n"
                         "  0 <None>\n"
                         "  1 Synth:in\n");
}

TEST(PortsCommand, TellsOnStandardErrorWhyNoSystemIsThere) {
    setenv("JACK_DEFAULT_SERVER", "corvanel-no-such-server", 1);
    for (const char* variable : {"jack", "pulse"}) {
        setenv("CORVANEL_MIDI_API", variable, 1);
        const std::shared_ptr<MidiService> service = ChooseMidiService().Service;
        std::ostringstream out;
        std::ostringstream err;
        // The expected code follows the note of the service itself: 2 when it is marked refused,
        // otherwise 0.
        EXPECT_EQ(RunPortsCommand(service, out, err), service->Note().Refused ? 2 : 0) << variable;
        EXPECT_EQ(err.str(), service->Note().Text + "\n") << variable;
    }
    // The environment belongs to the whole process, so tests run later would inherit both
    // variables.
    unsetenv("CORVANEL_MIDI_API");
    unsetenv("JACK_DEFAULT_SERVER");
}
