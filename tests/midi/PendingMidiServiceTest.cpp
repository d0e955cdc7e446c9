#include "midi/PendingMidiService.h"

#include "MidiWatchLog.h"
#include "support/InProcessMidiService.h"

#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// A service whose making the test holds until it lets it go, and counts.
class PendingMidi : public ::testing::Test {
protected:
    PendingMidi() { Made->SetDevices({"Synth"}, {"Synth Out"}); }

    std::function<std::shared_ptr<MidiService>()> Making() {
        return [this] {
            ++Makings;
            Released.wait();
            return std::shared_ptr<MidiService>(Made);
        };
    }

    std::shared_ptr<InProcessMidiService> Made = std::make_shared<InProcessMidiService>();
    std::promise<void> Release;
    std::shared_future<void> Released = Release.get_future().share();
    std::atomic<int> Makings = 0;
};

} // namespace

// Nothing is made until it is prepared; an operation meanwhile waits for the service and is then
// the service's own, and the watch hears of the arrival and then of the service's own changes.
TEST_F(PendingMidi, IsMadeOnceWhenPreparedAndOperationsWaitForIt) {
    PendingMidiService pending(Making());
    MidiWatchLog log(pending);
    EXPECT_FALSE(pending.Ready());
    EXPECT_EQ(Makings, 0);

    pending.Prepare();
    std::future<int> count = std::async(std::launch::async, [&] { return pending.InputCount(); });
    EXPECT_EQ(count.wait_for(50ms), std::future_status::timeout);
    EXPECT_FALSE(pending.Ready());
    Release.set_value();
    EXPECT_EQ(count.get(), 1);
    EXPECT_TRUE(pending.Ready());
    EXPECT_TRUE(
        log.WaitUntil([&] { return log.Count(MidiSystemChange::DevicesChanged) == 1; }, 10s));

    pending.Prepare();
    EXPECT_EQ(pending.OutputName(0), "Synth Out");
    const std::unique_ptr<MidiOutputConnection> output = pending.OpenOutput(0);
    EXPECT_TRUE(Made->IsOutputOpen(0));
    Made->Announce(MidiSystemChange::ServerGone);
    EXPECT_EQ(log.Count(MidiSystemChange::ServerGone), 1);
    EXPECT_EQ(Makings, 1);
}

// Asked before it was prepared, the service is made then and there, once.
TEST_F(PendingMidi, TheFirstOperationBeginsTheMaking) {
    Release.set_value();
    PendingMidiService pending(Making());
    EXPECT_EQ(pending.InputName(0), "Synth");
    pending.Prepare();
    EXPECT_EQ(pending.OutputCount(), 1);
    EXPECT_EQ(Makings, 1);
}

// A making that fails is raised by every operation, and its end is still reported, so that a
// window that waits for the arrival hears of it.
TEST_F(PendingMidi, AFailedMakingIsRaisedByEveryOperation) {
    PendingMidiService pending(
        []() -> std::shared_ptr<MidiService> { throw MidiError(7, "No JACK server answers."); });
    MidiWatchLog log(pending);
    pending.Prepare();
    EXPECT_THROW(pending.InputCount(), MidiError);
    EXPECT_THROW(pending.Note(), MidiError);
    EXPECT_THROW(pending.OpenOutput(0), MidiError);
    EXPECT_TRUE(pending.Ready());
    EXPECT_TRUE(
        log.WaitUntil([&] { return log.Count(MidiSystemChange::DevicesChanged) == 1; }, 10s));
}
