/*
 * Sends a fast controller sweep to a JACK peer, with other messages around it, and checks what
 * arrives. How many sweep values get through depends on timing, so the test pins down only their
 * order, the last of them, and the exact messages that follow.
 */
#include "midi/JackMidiService.h"
#include "midi/MidiSystemChoice.h"
#include "midi/TMidiOutput.h"
#include "support/SynthPeer.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Message = SynthPeer::Message;

// The newest value of a control change replaces one that still waits at a JACK output, but never
// overtakes another message given before it.
TEST(JackLatestControl, ASweepEndsOnItsLastValueAndKeepsItsPlaceAmongOtherMessages) {
    SynthPeer peer("LatestPeer");
    TMidiOutput output(ChooseMidiService().Service);
    const int device = output.Names().indexOf(QString::fromStdString(peer.InputName()));
    ASSERT_GE(device, 0);
    output.Open(device);
    EXPECT_TRUE(output.KeepsLatestControl());

    output.SendShort(0xC0, 1, 0);
    for (int value = 0; value < 128; ++value)
        output.SendLatestControl(0xB0, 7, std::uint8_t(value));
    output.SendLatestControl(0xB1, 7, 9);
    // Keeps the 5 below from replacing a 127 that may still be waiting.
    output.SendShort(0xC0, 2, 0);
    output.SendLatestControl(0xB0, 7, 5);
    output.SendLatestControl(0xC0, 3, 0);

    ASSERT_TRUE(peer.WaitForMessages(1, 10s));
    std::vector<Message> received;
    const auto last = [&] {
        received = peer.Received();
        return !received.empty() && received.back() == Message{0xC0, 3};
    };
    // The total is not known beforehand, so this polls for the closing {0xC0, 3}, up to 1000 times
    // 10 ms, about 10 s.
    for (int wait = 0; wait < 1000 && !last(); ++wait)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(last());

    // One opening message, at least one sweep value and the four that end the run.
    ASSERT_GE(received.size(), 6U);
    EXPECT_EQ(received.front(), (Message{0xC0, 1}));
    std::vector<int> sweep;
    std::size_t at = 1;
    for (; at < received.size() && received[at][0] == 0xB0; ++at)
        sweep.push_back(received[at][2]);
    ASSERT_FALSE(sweep.empty());
    EXPECT_TRUE(std::is_sorted(sweep.begin(), sweep.end()));
    EXPECT_EQ(sweep.back(), 127);
    const std::vector<Message> rest(received.begin() + std::ptrdiff_t(at), received.end());
    EXPECT_EQ(rest, (std::vector<Message>{{0xB1, 7, 9}, {0xC0, 2}, {0xB0, 7, 5}, {0xC0, 3}}));
}

} // namespace
