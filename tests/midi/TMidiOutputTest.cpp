/*
 * Drives TMidiOutput against an in-process service that records the bytes sent to each device and
 * can be told to fail. The fixture gives one service to both the test and the output, so a test
 * acts on Output and then asks Service what arrived and how often an operation was called. Later
 * tests add a second sending thread and an input whose handler sends to the output while another
 * thread closes it.
 */
#include "midi/TMidiInput.h"
#include "midi/TMidiOutput.h"

#include "support/InProcessMidiService.h"
#include "util/Clock.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace {

using Operation = InProcessMidiService::Operation;
using Bytes = std::vector<std::uint8_t>;

class MidiOutputTest : public ::testing::Test {
protected:
    // The position in the second list is the device number: 0 is "Synth In" and 1 is "Sampler".
    // The body runs after both members are built, so Output sees the list through the shared
    // service.
    MidiOutputTest() { Service->SetDevices({}, {"Synth In", "Sampler"}); }

    // Must stay declared before Output, whose initializer copies this pointer; members are built
    // in declaration order.
    std::shared_ptr<InProcessMidiService> Service = std::make_shared<InProcessMidiService>();
    TMidiOutput Output{Service};
};

} // namespace

TEST_F(MidiOutputTest, ClosedPortAndEmptyDumpSendNothing) {
    Output.SendShort(0xB0, 7, 100);
    Output.SendLong(Bytes{0xF0, 0xF7});
    Output.Open(0);
    // The port is open from here on, so emptiness is the sole reason left for sending nothing.
    Output.SendLong(Bytes{});
    Output.SendLong(QByteArray());
    EXPECT_TRUE(Service->Sent(0).empty());
    EXPECT_EQ(Service->Calls(Operation::SendShort) + Service->Calls(Operation::SendLong), 0);
}

TEST_F(MidiOutputTest, SecondOpenKeepsTheFirstDeviceAndCloseOnAClosedPortDoesNothing) {
    Output.Close();
    Output.Open(1);
    Output.Open(0);
    EXPECT_EQ(Output.DeviceId(), 1);
    // Going to device 1 proves that the second Open changed nothing. 0xC0 takes one data byte, so
    // the trailing 0 is dropped and two bytes leave.
    Output.SendShort(0xC0, 3, 0);
    EXPECT_EQ(Service->Sent(1), (std::vector<Bytes>{{0xC0, 3}}));
    Output.Close();
    Output.Close();
    EXPECT_FALSE(Service->IsOutputOpen(1));
    // Of three Close calls, the first finds no open port and the last finds it closed again, so
    // one reaches the service.
    EXPECT_EQ(Service->Calls(Operation::CloseOutput), 1);
}

TEST_F(MidiOutputTest, ShortMessagesLeaveWithTheLengthOfTheirStatus) {
    struct Case {
        std::uint8_t Status, Data1, Data2;
        Bytes Wire;
    };
    // The status alone decides the length: 0xC5 and 0xD1 carry one data byte, 0xF2 two and 0xF8
    // none. Unused arguments are mostly nonzero, such as 0x77 after 0xC5, so a byte sent too many
    // shows up, while the 0x00 after 0x9F 0x3C has to be kept.
    const Case cases[] = {
        {0xC5, 0x0A, 0x77, {0xC5, 0x0A}},
        {0xD1, 0x40, 0x12, {0xD1, 0x40}},
        {0xB0, 0x07, 0x64, {0xB0, 0x07, 0x64}},
        {0x9F, 0x3C, 0x00, {0x9F, 0x3C, 0x00}},
        {0xE3, 0x01, 0x40, {0xE3, 0x01, 0x40}},
        {0xF1, 0x25, 0x33, {0xF1, 0x25}},
        {0xF2, 0x10, 0x20, {0xF2, 0x10, 0x20}},
        {0xF3, 0x02, 0x09, {0xF3, 0x02}},
        {0xF6, 0x01, 0x02, {0xF6}},
        {0xF8, 0x01, 0x02, {0xF8}},
        {0xFF, 0x00, 0x00, {0xFF}},
    };
    Output.Open(0);
    std::vector<Bytes> expected;
    for (const Case& each : cases) {
        Output.SendShort(each.Status, each.Data1, each.Data2);
        expected.push_back(each.Wire);
    }
    EXPECT_EQ(Service->Sent(0), expected);
}

TEST_F(MidiOutputTest, BytesWithoutAShortFormAreRefused) {
    Output.Open(0);
    // 0x40 has its top bit clear and so is a data byte, not a status; 0xF0 and 0xF7 delimit a
    // system exclusive message, which goes through SendLong.
    for (const std::uint8_t status : {0x40, 0xF0, 0xF7})
        EXPECT_THROW(Output.SendShort(status, 1, 2), MidiError) << int(status);
    EXPECT_TRUE(Service->Sent(0).empty());
}

TEST_F(MidiOutputTest, DumpsLeaveUnchanged) {
    const Bytes request{0xF0, 0x41, 0x10, 0x00, 0x11, 0x7F, 0xF7};
    QByteArray dump(32, '\x15');
    dump[0] = '\xF0';
    dump[31] = '\xF7';
    Output.Open(0);
    Output.SendLong(request);
    Output.SendLong(dump);
    const auto sent = Service->Sent(0);
    // Stops the test on a wrong count, because the lines below index both entries.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], request);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(sent[1].data()), 32), dump);
}

TEST_F(MidiOutputTest, ServiceErrorsLeaveWithTheServiceText) {
    const Operation failing[] = {Operation::OpenOutput, Operation::SendShort, Operation::SendLong,
                                 Operation::CloseOutput};
    for (const Operation each : failing) {
        SCOPED_TRACE(static_cast<int>(each));
        const std::string text = "The MIDI output is busy.";
        Service->FailNext(each, text, 5);
        try {
            // The four calls run each operation once in order, so whichever one was set to fail
            // throws and the ones before it succeed.
            Output.Open(0);
            Output.SendShort(0xB0, 1, 2);
            Output.SendLong(Bytes{0xF0, 0xF7});
            Output.Close();
            FAIL() << "no error";
        } catch (const MidiError& error) {
            EXPECT_EQ(error.what(), text);
            EXPECT_EQ(Output.LastError(), 5);
        }
        // Each round must end closed, whichever step failed, or the next Open would keep the old
        // device and not reach the service.
        Output.Close();
        EXPECT_FALSE(Output.IsOpen());
    }
}

TEST_F(MidiOutputTest, SendersOnTwoThreadsLoseNothing) {
    Output.Open(0);
    auto send = [this](std::uint8_t status) {
        for (int value = 0; value < 500; ++value)
            Output.SendShort(status, 7, static_cast<std::uint8_t>(value % 128));
    };
    std::thread thru(send, 0xB1);
    send(0xB0);
    thru.join();
    EXPECT_EQ(Service->Sent(0).size(), 1000u);
}

// An input's handler that forwards to the output, as thru does, sends while the window closes the
// output; the close waits for the handler, so a send that waited for the close would never end.
TEST_F(MidiOutputTest, AForwardingHandlerNeverHoldsUpACloseOfItsOutput) {
    using namespace std::chrono_literals;
    ScopedClock instant(std::make_shared<ManualClock>());
    Service->SetDevices({"Keyboard"}, {"Synth In", "Sampler"});
    TMidiInput thru(Service);
    std::promise<void> entered;
    std::atomic<bool> first = true;
    thru.OnShortMessage = [&](std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
        // exchange yields true for the first message alone; setting the promise a second time
        // would throw.
        if (first.exchange(false)) {
            entered.set_value();
            // Long enough for the close to be waiting for this handler.
            std::this_thread::sleep_for(50ms);
        }
        Output.SendShort(status, data1, data2);
    };
    thru.Open(0);
    Output.Open(0);
    Service->Inject(0, {0x90, 60, 100});
    entered.get_future().wait();
    auto closing = std::async(std::launch::async, [&] {
        Output.Close();
        Output.Open(1);
    });
    // A failed assertion would not do here: the future from std::async blocks in its destructor
    // until the task ends, so a stuck close would hang the test. Aborting ends the process
    // instead.
    if (closing.wait_for(5s) != std::future_status::ready) {
        std::fprintf(stderr, "the close waits for the forwarding handler for ever\n");
        std::abort();
    }
    Service->WaitUntilDelivered();
    // The handler refers to entered and first, which are destroyed before thru, so the input is
    // closed while they still exist.
    thru.Close();
    // The message held in the handler was meant for device 0 and must not turn up on device 1,
    // opened right after the close.
    EXPECT_TRUE(Service->Sent(1).empty());
}
