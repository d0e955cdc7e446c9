#include "corvanel-tool/PortsCommand.h"

#include "support/InProcessMidiService.h"

#include <gtest/gtest.h>
#include <sstream>

TEST(PortsCommand, ListsBothDirectionsWithTheirPositionsAfterNone) {
    auto service = std::make_shared<InProcessMidiService>();
    service->SetDevices({"Synth:out", "Keys:out"}, {"Synth:in"});
    ScopedMidiService installed(service);
    std::ostringstream out;
    EXPECT_EQ(RunPortsCommand(out), 0);
    EXPECT_EQ(out.str(), "Input devices:\n"
                         "  0 <None>\n"
                         "  1 Synth:out\n"
                         "  2 Keys:out\n"
                         "Output devices:\n"
                         "  0 <None>\n"
                         "  1 Synth:in\n");
}
