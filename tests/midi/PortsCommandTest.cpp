#include "corvanel-tool/PortsCommand.h"

#include "midi/InProcessMidiService.h"

#include <gtest/gtest.h>
#include <sstream>

TEST(PortsCommand, ListsBothDirectionsWithTheirPositionsAfterNone) {
    auto Service = std::make_shared<InProcessMidiService>();
    Service->SetDevices({"Synth:out", "Keys:out"}, {"Synth:in"});
    ScopedMidiService Installed(Service);
    std::ostringstream Out;
    EXPECT_EQ(RunPortsCommand(Out), 0);
    EXPECT_EQ(Out.str(), "Input devices:\n"
                         "  0 <None>\n"
                         "  1 Synth:out\n"
                         "  2 Keys:out\n"
                         "Output devices:\n"
                         "  0 <None>\n"
                         "  1 Synth:in\n");
}
