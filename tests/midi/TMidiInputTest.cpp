/*
 * Drives the MIDI input port, and the name lists of both port classes, against an in-process
 * service and a clock moved by hand. A test injects wire bytes at a device position, waits until
 * the service has delivered them, and then reads what the port's handlers recorded. That wait has
 * to come before the expectations, since without it a message might still be on its way. Failures
 * are armed ahead of the call that is to meet them. The cases cover names, opening and closing,
 * the pause after an open, and the buffers for System Exclusive data.
 */
#include "midi/TMidiInput.h"

#include "MidiRecorder.h"
#include "support/InProcessMidiService.h"
#include "midi/TMidiOutput.h"
#include "util/Clock.h"

#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace {

using Operation = InProcessMidiService::Operation;

// Members are built in the order they are declared, so Time exists before InstalledClock takes it.
// A port declared in a test body is destroyed before the fixture, so the Recorder its handlers
// point to outlives it.
class MidiInputTest : public ::testing::Test {
protected:
    MidiInputTest() { Service->SetDevices({"Synth Out", "Keyboard"}, {"Synth In"}); }

    std::shared_ptr<InProcessMidiService> Service = std::make_shared<InProcessMidiService>();
    std::shared_ptr<ManualClock> Time = std::make_shared<ManualClock>();
    ScopedClock InstalledClock{Time};
    MidiRecorder Recorder;
};

} // namespace

TEST(MidiDeviceNames, InputLeavesOutAFailingDeviceAndOutputRaisesIt) {
    auto service = std::make_shared<InProcessMidiService>();
    service->SetDevices({"A", "B", "C"}, {"X", "Y"});
    service->FailNext(Operation::InputName, "busy");
    TMidiInput input(service);
    EXPECT_EQ(input.Names(), (QStringList{"B", "C"}));

    // The try block holds just the construction, so the error has to come from the constructor,
    // which therefore already asks for the names. The armed failure is used up by that one call:
    // the output made afterwards lists both devices.
    service->FailNext(Operation::OutputName, "The driver does not answer.", 7);
    try {
        TMidiOutput output(service);
        FAIL() << "no error";
    } catch (const MidiError& error) {
        EXPECT_STREQ(error.what(), "The driver does not answer.");
        EXPECT_EQ(error.Code(), 7);
    }
    EXPECT_EQ(TMidiOutput(service).Names(), (QStringList{"X", "Y"}));
}

TEST(MidiDeviceNames, NoDevicesOrAFailingCountGiveEmptyLists) {
    auto service = std::make_shared<InProcessMidiService>();
    {
        TMidiInput input(service);
        TMidiOutput output(service);
        EXPECT_TRUE(input.Names().isEmpty());
        EXPECT_TRUE(output.Names().isEmpty());
    }
    service->SetDevices({"A"}, {"X"});
    // A device is present in each direction here, so the empty lists can come only from the
    // failing counts, which the ports swallow instead of raising.
    service->FailNext(Operation::InputCount, "no service");
    service->FailNext(Operation::OutputCount, "no service");
    EXPECT_TRUE(TMidiInput(service).Names().isEmpty());
    EXPECT_TRUE(TMidiOutput(service).Names().isEmpty());
    EXPECT_EQ(service->Calls(Operation::OpenInput) + service->Calls(Operation::OpenOutput), 0);
}

TEST_F(MidiInputTest, SecondOpenKeepsTheFirstDeviceAndCloseOnAClosedPortDoesNothing) {
    TMidiInput input(Service);
    input.Close();
    input.Open(1);
    input.Open(0);
    EXPECT_EQ(input.DeviceId(), 1);
    EXPECT_TRUE(Service->IsInputOpen(1));
    EXPECT_FALSE(Service->IsInputOpen(0));
    EXPECT_EQ(Service->Calls(Operation::OpenInput), 1);
    input.Close();
    input.Close();
    EXPECT_FALSE(input.IsOpen());
    EXPECT_EQ(Service->Calls(Operation::CloseInput), 1);
    EXPECT_FALSE(Service->IsInputOpen(1));
}

// The clock's sleep hook runs inside Open, which lets the test act in the middle of the wait. The
// injected bytes hold a note and a System Exclusive message: the note is dropped because the port
// is not active yet, while the other is recorded.
TEST_F(MidiInputTest, ShortMessagesCountOnlyAfterTheStartupWaitButSysExAlwaysDoes) {
    TMidiInput input(Service);
    Recorder.Attach(input);
    std::vector<int> Sleeps;
    bool activeDuringWait = true;
    Time->OnSleep = [&](int milliseconds) {
        Sleeps.push_back(milliseconds);
        activeDuringWait = input.Active();
        // Half-way through the wait, 50 ms after the device was opened.
        Service->Inject(0, {0x90, 60, 100, 0xF0, 0x01, 0xF7});
        // Delivery has to finish before the hook returns. Otherwise the note could reach the port
        // after the wait had ended and be counted.
        Service->WaitUntilDelivered();
    };
    input.Open(0);
    EXPECT_EQ(Sleeps, std::vector<int>{100});
    EXPECT_FALSE(activeDuringWait);
    EXPECT_TRUE(input.Active());
    EXPECT_TRUE(Recorder.Shorts().empty());
    EXPECT_EQ(Recorder.SysExBytes(), (std::vector<std::uint8_t>{0xF0, 0x01, 0xF7}));

    Time->Advance(50);
    Service->Inject(0, {0x90, 60, 101});
    Service->WaitUntilDelivered();
    EXPECT_EQ(Recorder.Shorts(), (std::vector<MidiRecorder::Short>{{0x90, 60, 101}}));
}

// The pause after an open runs while the caller goes on: Open returns at once, and the short
// messages of the pause's 100 ms are dropped until the clock has passed it.
TEST(MidiInputPause, OpenReturnsAtOnceAndTheMessagesOfThePauseAreDropped) {
    class RunningClock : public ManualClock {
    public:
        // Returns the tick at which the pause ends without sleeping, so the port has to compare
        // the clock with that tick as messages come in.
        std::int64_t StartPause(int milliseconds) override { return TickCount() + milliseconds; }
    };
    auto service = std::make_shared<InProcessMidiService>();
    service->SetDevices({"Synth Out"}, {});
    auto time = std::make_shared<RunningClock>();
    ScopedClock installed(time);
    bool slept = false;
    time->OnSleep = [&](int) { slept = true; };
    TMidiInput input(service);
    MidiRecorder recorder;
    recorder.Attach(input);
    time->Advance(1000);
    input.Open(0);
    EXPECT_FALSE(slept);

    // The steps add up to 0, 99 and 100 ms after Open. At 99 the port still drops messages; at
    // exactly 100 it is active, so the end of the pause counts as past it.
    const std::pair<int, bool> steps[] = {{0, false}, {99, false}, {1, true}};
    for (const auto& [advance, delivered] : steps) {
        time->Advance(advance);
        SCOPED_TRACE(time->TickCount());
        EXPECT_EQ(input.Active(), delivered);
        service->Inject(0, {0xB0, 7, std::uint8_t(advance)});
        service->WaitUntilDelivered();
        EXPECT_EQ(recorder.Shorts().size(), delivered ? 1u : 0u);
    }

    // The clock does not move between these calls, so an active port here would mean that the end
    // of the first pause had been kept.
    input.Close();
    input.Open(0);
    EXPECT_FALSE(input.Active()) << "a port opened again pauses again";
}

TEST_F(MidiInputTest, EveryShortMessageArrivesWithZerosForMissingDataBytes) {
    struct Case {
        std::vector<std::uint8_t> Wire;
        MidiRecorder::Short Delivered;
    };
    const Case cases[] = {
        {{0xC3, 0x05}, {0xC3, 0x05, 0x00}},
        {{0xD0, 0x40}, {0xD0, 0x40, 0x00}},
        {{0xB2, 0x07, 0x64}, {0xB2, 0x07, 0x64}},
        {{0xE0, 0x00, 0x40}, {0xE0, 0x00, 0x40}},
        {{0xF2, 0x10, 0x20}, {0xF2, 0x10, 0x20}},
        {{0xF3, 0x02}, {0xF3, 0x02, 0x00}},
        {{0xF8}, {0xF8, 0x00, 0x00}},
        {{0xFE}, {0xFE, 0x00, 0x00}},
    };
    TMidiInput input(Service);
    Recorder.Attach(input);
    input.Open(0);
    std::vector<MidiRecorder::Short> expected;
    for (const Case& each : cases) {
        Service->Inject(0, each.Wire);
        expected.push_back(each.Delivered);
    }
    Service->WaitUntilDelivered();
    EXPECT_EQ(Recorder.Shorts(), expected);
}

// The 5000 bytes fill one buffer of 4096 and leave 904 for the next. The 32-byte message then
// begins a piece of its own instead of filling up the second one, so a handler has to join pieces
// until F7 ends the message.
TEST_F(MidiInputTest, LongSysExArrivesInPiecesOfTheBufferSize) {
    TMidiInput input(Service);
    Recorder.Attach(input);
    input.Open(0);
    const std::vector<std::uint8_t> dump = SysExMessage(5000);
    Service->Inject(0, dump);
    Service->Inject(0, SysExMessage(32));
    Service->WaitUntilDelivered();
    const auto pieces = Recorder.Pieces();
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].size(), 4096u);
    EXPECT_EQ(pieces[1].size(), 904u);
    EXPECT_EQ(pieces[2], SysExMessage(32));
    const std::vector<std::uint8_t> joined = Recorder.SysExBytes();
    EXPECT_EQ(std::vector<std::uint8_t>(joined.begin(), joined.begin() + 5000), dump);
}

TEST_F(MidiInputTest, BufferReturnedByCloseIsNeitherDeliveredNorQueuedAgain) {
    TMidiInput input(Service);
    Recorder.Attach(input);
    input.Open(0);
    Service->Inject(0, SysExMessage(10));
    Service->WaitUntilDelivered();
    const int queued = Service->Calls(Operation::AddBuffer);
    // One buffer is queued by Open and once more after the message has been delivered, which makes
    // two. Close resets the device, and the buffer that comes back then must change neither this
    // count nor the recorded pieces.
    EXPECT_EQ(queued, 2);
    input.Close();
    EXPECT_EQ(Service->Calls(Operation::Reset), 1);
    EXPECT_EQ(Service->Calls(Operation::AddBuffer), queued);
    EXPECT_EQ(Recorder.Pieces().size(), 1u);
}

TEST_F(MidiInputTest, NoHandlerRunsAfterCloseReturns) {
    TMidiInput input(Service);
    std::promise<void> Entered;
    std::promise<void> Release;
    std::atomic<bool> finished = false;
    std::atomic<int> Calls = 0;
    input.OnShortMessage = [&](std::uint8_t, std::uint8_t, std::uint8_t) {
        // Only the first call blocks. A promise can be set just once, so a later call that came
        // this way would throw.
        if (Calls++ == 0) {
            Entered.set_value();
            Release.get_future().wait();
            finished = true;
        }
    };
    input.Open(0);
    Service->Inject(0, {0x90, 1, 1});
    Entered.get_future().wait();
    auto closing = std::async(std::launch::async, [&] {
        input.Close();
        return finished.load();
    });
    // A Close that did not wait would return during this pause and see the handler unfinished.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The handler sets its flag after this release, so a Close that waits for the running handler
    // returns with the flag already true.
    Release.set_value();
    EXPECT_TRUE(closing.get());
    Service->Inject(0, {0x90, 2, 2});
    Service->WaitUntilDelivered();
    EXPECT_EQ(Calls, 1);
}

TEST_F(MidiInputTest, ServiceErrorsLeaveWithTheServiceText) {
    const Operation failing[] = {Operation::OpenInput, Operation::AddBuffer, Operation::Start,
                                 Operation::Stop,      Operation::Reset,     Operation::CloseInput};
    // Whichever of the two calls reaches the failing operation raises the error. The failure is
    // spent by then, so the second Close must succeed and leave the port closed, whether it was
    // Open or the first Close that broke off.
    for (const Operation each : failing) {
        SCOPED_TRACE(static_cast<int>(each));
        TMidiInput input(Service);
        const std::string text = "The device is held by another program.";
        Service->FailNext(each, text, 4);
        try {
            input.Open(0);
            input.Close();
            FAIL() << "no error";
        } catch (const MidiError& error) {
            EXPECT_EQ(error.what(), text);
            EXPECT_EQ(input.LastError(), 4);
        }
        input.Close();
        EXPECT_FALSE(input.IsOpen());
        EXPECT_FALSE(input.Active());
    }
}

TEST_F(MidiInputTest, FailedRequeueStaysInLastErrorAndStopsSysExUntilReopened) {
    TMidiInput input(Service);
    Recorder.Attach(input);
    input.Open(0);
    // Armed after Open, so the buffer queued there is in place and takes the first message.
    // Queueing it again then fails on the delivery side, where no caller could catch an error, so
    // the code is kept in LastError. The second message finds no buffer and is lost.
    Service->FailNext(Operation::AddBuffer, "No memory for the buffer.", 9);
    Service->Inject(0, SysExMessage(8));
    Service->Inject(0, SysExMessage(9));
    Service->WaitUntilDelivered();
    EXPECT_EQ(input.LastError(), 9);
    EXPECT_EQ(Recorder.Pieces().size(), 1u);

    input.Close();
    // Opening again queues a fresh buffer, so the next message becomes the second recorded piece.
    input.Open(0);
    Service->Inject(0, SysExMessage(9));
    Service->WaitUntilDelivered();
    EXPECT_EQ(Recorder.Pieces().size(), 2u);
}
