#include "midi/TMidiInput.h"

#include "MidiRecorder.h"
#include "midi/InProcessMidiService.h"
#include "midi/TMidiOutput.h"
#include "util/Clock.h"

#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace {

using Operation = InProcessMidiService::Operation;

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
    auto Service = std::make_shared<InProcessMidiService>();
    Service->SetDevices({"A", "B", "C"}, {"X", "Y"});
    Service->FailNext(Operation::InputName, "busy");
    TMidiInput Input(Service);
    EXPECT_EQ(Input.Names(), (QStringList{"B", "C"}));

    Service->FailNext(Operation::OutputName, "The driver does not answer.", 7);
    try {
        TMidiOutput Output(Service);
        FAIL() << "no error";
    } catch (const MidiError& Error) {
        EXPECT_STREQ(Error.what(), "The driver does not answer.");
        EXPECT_EQ(Error.Code(), 7);
    }
    EXPECT_EQ(TMidiOutput(Service).Names(), (QStringList{"X", "Y"}));
}

TEST(MidiDeviceNames, NoDevicesOrAFailingCountGiveEmptyLists) {
    auto Service = std::make_shared<InProcessMidiService>();
    {
        TMidiInput Input(Service);
        TMidiOutput Output(Service);
        EXPECT_TRUE(Input.Names().isEmpty());
        EXPECT_TRUE(Output.Names().isEmpty());
    }
    Service->SetDevices({"A"}, {"X"});
    Service->FailNext(Operation::InputCount, "no service");
    Service->FailNext(Operation::OutputCount, "no service");
    EXPECT_TRUE(TMidiInput(Service).Names().isEmpty());
    EXPECT_TRUE(TMidiOutput(Service).Names().isEmpty());
    EXPECT_EQ(Service->Calls(Operation::OpenInput) + Service->Calls(Operation::OpenOutput), 0);
}

TEST_F(MidiInputTest, SecondOpenKeepsTheFirstDeviceAndCloseOnAClosedPortDoesNothing) {
    TMidiInput Input(Service);
    Input.Close();
    Input.Open(1);
    Input.Open(0);
    EXPECT_EQ(Input.DeviceId(), 1);
    EXPECT_TRUE(Service->IsInputOpen(1));
    EXPECT_FALSE(Service->IsInputOpen(0));
    EXPECT_EQ(Service->Calls(Operation::OpenInput), 1);
    Input.Close();
    Input.Close();
    EXPECT_FALSE(Input.IsOpen());
    EXPECT_EQ(Service->Calls(Operation::CloseInput), 1);
    EXPECT_FALSE(Service->IsInputOpen(1));
}

TEST_F(MidiInputTest, ShortMessagesCountOnlyAfterTheStartupWaitButSysExAlwaysDoes) {
    TMidiInput Input(Service);
    Recorder.Attach(Input);
    std::vector<int> Sleeps;
    bool ActiveDuringWait = true;
    Time->OnSleep = [&](int Milliseconds) {
        Sleeps.push_back(Milliseconds);
        ActiveDuringWait = Input.Active();
        // Half-way through the wait, 50 ms after the device was opened.
        Service->Inject(0, {0x90, 60, 100, 0xF0, 0x01, 0xF7});
        Service->WaitUntilDelivered();
    };
    Input.Open(0);
    EXPECT_EQ(Sleeps, std::vector<int>{100});
    EXPECT_FALSE(ActiveDuringWait);
    EXPECT_TRUE(Input.Active());
    EXPECT_TRUE(Recorder.Shorts().empty());
    EXPECT_EQ(Recorder.SysExBytes(), (std::vector<std::uint8_t>{0xF0, 0x01, 0xF7}));

    Time->Advance(50);
    Service->Inject(0, {0x90, 60, 101});
    Service->WaitUntilDelivered();
    EXPECT_EQ(Recorder.Shorts(), (std::vector<MidiRecorder::Short>{{0x90, 60, 101}}));
}

TEST_F(MidiInputTest, EveryShortMessageArrivesWithZerosForMissingDataBytes) {
    struct Case {
        std::vector<std::uint8_t> Wire;
        MidiRecorder::Short Delivered;
    };
    const Case Cases[] = {
        {{0xC3, 0x05}, {0xC3, 0x05, 0x00}},
        {{0xD0, 0x40}, {0xD0, 0x40, 0x00}},
        {{0xB2, 0x07, 0x64}, {0xB2, 0x07, 0x64}},
        {{0xE0, 0x00, 0x40}, {0xE0, 0x00, 0x40}},
        {{0xF2, 0x10, 0x20}, {0xF2, 0x10, 0x20}},
        {{0xF3, 0x02}, {0xF3, 0x02, 0x00}},
        {{0xF8}, {0xF8, 0x00, 0x00}},
        {{0xFE}, {0xFE, 0x00, 0x00}},
    };
    TMidiInput Input(Service);
    Recorder.Attach(Input);
    Input.Open(0);
    std::vector<MidiRecorder::Short> Expected;
    for (const Case& Each : Cases) {
        Service->Inject(0, Each.Wire);
        Expected.push_back(Each.Delivered);
    }
    Service->WaitUntilDelivered();
    EXPECT_EQ(Recorder.Shorts(), Expected);
}

TEST_F(MidiInputTest, LongSysExArrivesInPiecesOfTheBufferSize) {
    TMidiInput Input(Service);
    Recorder.Attach(Input);
    Input.Open(0);
    const std::vector<std::uint8_t> Dump = SysExMessage(5000);
    Service->Inject(0, Dump);
    Service->Inject(0, SysExMessage(32));
    Service->WaitUntilDelivered();
    const auto Pieces = Recorder.Pieces();
    ASSERT_EQ(Pieces.size(), 3u);
    EXPECT_EQ(Pieces[0].size(), 4096u);
    EXPECT_EQ(Pieces[1].size(), 904u);
    EXPECT_EQ(Pieces[2], SysExMessage(32));
    const std::vector<std::uint8_t> Joined = Recorder.SysExBytes();
    EXPECT_EQ(std::vector<std::uint8_t>(Joined.begin(), Joined.begin() + 5000), Dump);
}

TEST_F(MidiInputTest, BufferReturnedByCloseIsNeitherDeliveredNorQueuedAgain) {
    TMidiInput Input(Service);
    Recorder.Attach(Input);
    Input.Open(0);
    Service->Inject(0, SysExMessage(10));
    Service->WaitUntilDelivered();
    const int Queued = Service->Calls(Operation::AddBuffer);
    EXPECT_EQ(Queued, 2);
    Input.Close();
    EXPECT_EQ(Service->Calls(Operation::Reset), 1);
    EXPECT_EQ(Service->Calls(Operation::AddBuffer), Queued);
    EXPECT_EQ(Recorder.Pieces().size(), 1u);
}

TEST_F(MidiInputTest, NoHandlerRunsAfterCloseReturns) {
    TMidiInput Input(Service);
    std::promise<void> Entered;
    std::promise<void> Release;
    std::atomic<bool> Finished = false;
    std::atomic<int> Calls = 0;
    Input.OnShortMessage = [&](std::uint8_t, std::uint8_t, std::uint8_t) {
        if (Calls++ == 0) {
            Entered.set_value();
            Release.get_future().wait();
            Finished = true;
        }
    };
    Input.Open(0);
    Service->Inject(0, {0x90, 1, 1});
    Entered.get_future().wait();
    auto Closing = std::async(std::launch::async, [&] {
        Input.Close();
        return Finished.load();
    });
    // A Close that did not wait would return during this pause and see the handler unfinished.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Release.set_value();
    EXPECT_TRUE(Closing.get());
    Service->Inject(0, {0x90, 2, 2});
    Service->WaitUntilDelivered();
    EXPECT_EQ(Calls, 1);
}

TEST_F(MidiInputTest, ServiceErrorsLeaveWithTheServiceText) {
    const Operation Failing[] = {Operation::OpenInput, Operation::AddBuffer, Operation::Start,
                                 Operation::Stop,      Operation::Reset,     Operation::CloseInput};
    for (const Operation Each : Failing) {
        SCOPED_TRACE(static_cast<int>(Each));
        TMidiInput Input(Service);
        const std::string Text = "The device is held by another program.";
        Service->FailNext(Each, Text, 4);
        try {
            Input.Open(0);
            Input.Close();
            FAIL() << "no error";
        } catch (const MidiError& Error) {
            EXPECT_EQ(Error.what(), Text);
            EXPECT_EQ(Input.LastError(), 4);
        }
        Input.Close();
        EXPECT_FALSE(Input.IsOpen());
        EXPECT_FALSE(Input.Active());
    }
}

TEST_F(MidiInputTest, FailedRequeueStaysInLastErrorAndStopsSysExUntilReopened) {
    TMidiInput Input(Service);
    Recorder.Attach(Input);
    Input.Open(0);
    Service->FailNext(Operation::AddBuffer, "No memory for the buffer.", 9);
    Service->Inject(0, SysExMessage(8));
    Service->Inject(0, SysExMessage(9));
    Service->WaitUntilDelivered();
    EXPECT_EQ(Input.LastError(), 9);
    EXPECT_EQ(Recorder.Pieces().size(), 1u);

    Input.Close();
    Input.Open(0);
    Service->Inject(0, SysExMessage(9));
    Service->WaitUntilDelivered();
    EXPECT_EQ(Recorder.Pieces().size(), 2u);
}
