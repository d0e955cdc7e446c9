// The editor's MIDI path over JACK (the port classes on the program's own JACK client) against
// bare RtMidi on the same server in the same run: messages per second handed to the handler, a
// burst of 10,000 control changes, and the round trip through an echo.
//
// The bench runs a JACK server of its own (dummy driver, no realtime). MIDI moves once per JACK
// cycle, so a round trip is a whole number of periods plus the wait for the sender's next
// cycle. To compare both sides fairly, they take turns round by round, each message leaves at
// the same point of the period for both (spread evenly over the period from round to round,
// while the graph is idle), and both cross the same echo, whose two clients keep one order in
// every cycle: the measured side's output before the echo's input, the echo's output before the
// measured side's input.

#include "JackEcho.h"
#include "midi/JackMidiService.h"
#include "midi/MidiSystemChoice.h"
#include "midi/TMidiInput.h"
#include "midi/TMidiOutput.h"
#include "support/JackServer.h"
#include "support/SynthPeer.h"

#include <QCoreApplication>
#include <RtMidi.h>
#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// 256 frames at 48 kHz, as a desktop setup runs; the dummy driver keeps this pace.
constexpr int SampleRate = 48000;
constexpr int PeriodFrames = 256;
constexpr int BurstSize = 10000;
// As many control changes as one cycle carries at a time.
constexpr long BurstWindow = 16;
constexpr auto Quiet = 100ms;
// Points of the period at which a message leaves; an odd count puts the median trip at the
// middle one for both sides.
constexpr int Phases = 9;
constexpr int Rounds = 50 * Phases;
constexpr int WarmUpRounds = Phases;
constexpr double BudgetPercent = 10;
constexpr auto Patience = 10s;

// Counts arrivals and lets one thread wait for a count; safe from any thread.
class Arrivals {
public:
    void Arrived() {
        {
            std::lock_guard lock(CountMutex);
            ++Count;
            Last = Clock::now();
        }
        Changed.notify_all();
    }
    // Returns once Wanted have arrived, or nothing did for Quiet.
    void WaitFor(long wanted) {
        std::unique_lock lock(CountMutex);
        for (long before = -1; Count < wanted && Count != before;) {
            before = Count;
            Changed.wait_for(lock, Quiet, [&] { return Count >= wanted; });
        }
    }
    long Total() {
        std::lock_guard lock(CountMutex);
        return Count;
    }
    Clock::time_point LastArrival() {
        std::lock_guard lock(CountMutex);
        return Last;
    }

private:
    std::mutex CountMutex;
    std::condition_variable Changed; // with CountMutex
    long Count = 0;                  // guarded by CountMutex
    Clock::time_point Last;          // guarded by CountMutex
};

// When the awaited echo came back: the time and the echo's cycle count, both taken on the
// thread that hands the message to the handler.
struct Arrival {
    Clock::time_point When;
    std::uint64_t Cycle = 0;
};

// Waits for one message at a time; every other message is ignored. Safe from any thread.
class EchoWatch {
public:
    explicit EchoWatch(const JackEcho& echo) : Echo(echo) {}

    void Arrived(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
        const Arrival now{Clock::now(), Echo.Cycles()};
        {
            std::lock_guard lock(WatchMutex);
            if (Came || status != Wanted[0] || data1 != Wanted[1] || data2 != Wanted[2])
                return;
            Came = now;
        }
        Changed.notify_all();
    }
    void Expect(std::array<std::uint8_t, 3> message) {
        std::lock_guard lock(WatchMutex);
        Wanted = message;
        Came.reset();
    }
    std::optional<Arrival> Wait(std::chrono::milliseconds timeout) {
        std::unique_lock lock(WatchMutex);
        Changed.wait_for(lock, timeout, [&] { return Came.has_value(); });
        return Came;
    }

private:
    const JackEcho& Echo;
    std::mutex WatchMutex;
    std::condition_variable Changed;      // with WatchMutex
    std::array<std::uint8_t, 3> Wanted{}; // guarded by WatchMutex
    std::optional<Arrival> Came;          // guarded by WatchMutex
};

unsigned FindPort(RtMidi& port, const std::string& name) {
    for (unsigned number = 0; number < port.getPortCount(); ++number) {
        if (port.getPortName(number) == name)
            return number;
    }
    throw std::runtime_error("no port " + name);
}

std::uint8_t Byte(const std::vector<unsigned char>& message, std::size_t index) {
    return index < message.size() ? message[index] : std::uint8_t(0);
}

// The same path without our layer: RtMidi's JACK objects, one client per port, opened on the
// ports by name. Every message goes to Handler on the input's JACK thread.
class BareRtMidi {
public:
    using Handler = std::function<void(std::uint8_t, std::uint8_t, std::uint8_t)>;

    BareRtMidi(const std::string& source, Handler handler)
        : Received(std::move(handler)), In(RtMidi::UNIX_JACK, "BareRtMidi") {
        In.ignoreTypes(false, false, false);
        In.setCallback(&Receive, this);
        In.openPort(FindPort(In, source), "in");
    }
    // With an output to Target as well.
    BareRtMidi(const std::string& source, const std::string& target, Handler handler)
        : BareRtMidi(source, std::move(handler)) {
        Out = std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, "BareRtMidiOut");
        Out->openPort(FindPort(*Out, target), "out");
    }
    void Send(const std::vector<std::uint8_t>& bytes) { Out->sendMessage(&bytes); }

private:
    static void Receive(double, std::vector<unsigned char>* message, void* bare) {
        static_cast<BareRtMidi*>(bare)->Received(Byte(*message, 0), Byte(*message, 1),
                                                 Byte(*message, 2));
    }

    const Handler Received;
    RtMidiIn In;
    std::unique_ptr<RtMidiOut> Out;
};

int Position(const QStringList& names, const std::string& name) {
    const int found = names.indexOf(QString::fromStdString(name));
    if (found < 0)
        throw std::runtime_error("not listed: " + name);
    return found;
}

// Waits until the input's first wait after an open is over, as the editor's input is then.
void WaitUntilActive(const TMidiInput& input) {
    const auto deadline = Clock::now() + Patience;
    while (!input.Active() && Clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    if (!input.Active())
        throw std::runtime_error("the input does not turn active");
}

struct BurstResult {
    long OurCount = 0;
    long BareCount = 0;
    double OurRate = 0;
    double BareRate = 0;
};

// Sends the burst as fast as the JACK path carries it. JACK moves a bounded number of events
// per cycle and drops the rest at the sender's port, so at most BurstWindow messages are on their
// way at any time. A client that the load keeps from its cycle loses that cycle's messages: when
// nothing arrives for Quiet, what is on its way counts as lost and the burst goes on.
BurstResult Burst(SynthPeer& source, Arrivals& ours, Arrivals& bare) {
    const auto start = Clock::now();
    long writtenOff = 0;
    auto onTheWay = [&](long sent) {
        return sent - std::min(ours.Total(), bare.Total()) - writtenOff;
    };
    auto progress = Clock::now();
    long delivered = 0;
    for (long sent = 0; sent < BurstSize;) {
        const long now = std::min(ours.Total(), bare.Total());
        if (now > delivered) {
            delivered = now;
            progress = Clock::now();
        }
        if (onTheWay(sent) < BurstWindow) {
            const std::vector<std::uint8_t> change{0xB0, static_cast<std::uint8_t>(sent % 120),
                                                   static_cast<std::uint8_t>(sent % 128)};
            sent += source.TrySend(change);
        } else if (Clock::now() - progress > Quiet) {
            writtenOff += onTheWay(sent);
            progress = Clock::now();
        } else {
            std::this_thread::sleep_for(20us);
        }
    }
    ours.WaitFor(BurstSize);
    bare.WaitFor(BurstSize);
    const auto rate = [&](Arrivals& counted) {
        return counted.Total() /
               std::chrono::duration<double>(counted.LastArrival() - start).count();
    };
    return {ours.Total(), bare.Total(), rate(ours), rate(bare)};
}

// One side of the round trip: how it sends, what it waits for, what it measured.
struct Side {
    Side(const JackEcho& echo, std::uint8_t controller) : Watch(echo), Controller(controller) {}

    EchoWatch Watch;
    const std::uint8_t Controller;
    std::function<void(const std::array<std::uint8_t, 3>&)> Send;
    std::vector<double> Microseconds;
    std::vector<long> Cycles;
    int Lost = 0;
};

// One trip, leaving at Phase of the next cycle's period: the cycle that carried the last echo
// is over by then, so the message waits for the sender's next cycle as the user's would.
void Trip(const JackEcho& echo, Side& side, double phase, std::uint8_t value, bool counted) {
    const std::array<std::uint8_t, 3> message{0xB1, side.Controller, value};
    side.Watch.Expect(message);
    std::this_thread::sleep_for(echo.UntilNextCycleAt(phase));
    const std::uint64_t cycle = echo.Cycles();
    const auto start = Clock::now();
    side.Send(message);
    const std::optional<Arrival> back = side.Watch.Wait(1s);
    if (!counted)
        return;
    if (!back) {
        ++side.Lost;
        return;
    }
    side.Microseconds.push_back(
        std::chrono::duration<double, std::micro>(back->When - start).count());
    side.Cycles.push_back(static_cast<long>(back->Cycle - cycle));
}

template <typename Value> Value Percentile(std::vector<Value> values, double fraction) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(fraction * (values.size() - 1))];
}

long OtherCycleCounts(const std::vector<long>& cycles, long median) {
    return std::count_if(cycles.begin(), cycles.end(), [&](long count) { return count != median; });
}

int Measure() {
    const std::shared_ptr<MidiService> service = ChooseMidiService().Service;
    if (!std::dynamic_pointer_cast<JackMidiService>(service))
        throw std::runtime_error("the editor's MIDI service is not the JACK one");
    SynthPeer source("SourcePeer");
    const JackEcho echo;
    TMidiInput ourInput(service);
    TMidiOutput ourOutput(service);

    // Throughput and the burst: both inputs listen to the same source at once.
    Arrivals ourBurst;
    Arrivals bareBurst;
    ourInput.OnShortMessage = [&](std::uint8_t, std::uint8_t, std::uint8_t) { ourBurst.Arrived(); };
    ourInput.Open(Position(ourInput.Names(), source.OutputName()));
    WaitUntilActive(ourInput);
    BurstResult burst;
    {
        BareRtMidi bareFromSource(source.OutputName(), [&](std::uint8_t, std::uint8_t,
                                                           std::uint8_t) { bareBurst.Arrived(); });
        burst = Burst(source, ourBurst, bareBurst);
    }
    ourInput.Close();

    // Round trips through the echo. Both sides stay connected to it throughout and each waits
    // for its own controller, so the other side's echo is no answer.
    Side ours(echo, 7);
    Side bare(echo, 8);
    ourInput.OnShortMessage = [&](std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
        ours.Watch.Arrived(status, data1, data2);
    };
    ourInput.Open(Position(ourInput.Names(), JackEcho::OutputPort));
    ourOutput.Open(Position(ourOutput.Names(), JackEcho::InputPort));
    BareRtMidi bareRtMidi(JackEcho::OutputPort, JackEcho::InputPort,
                          [&](std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
                              bare.Watch.Arrived(status, data1, data2);
                          });
    ours.Send = [&](const auto& message) {
        ourOutput.SendShort(message[0], message[1], message[2]);
    };
    bare.Send = [&](const auto& message) { bareRtMidi.Send({message[0], message[1], message[2]}); };
    WaitUntilActive(ourInput);
    for (int round = -WarmUpRounds; round < Rounds; ++round) {
        const int step = (round + WarmUpRounds) % Phases;
        const double phase = (step + 0.5) / Phases;
        const auto value = static_cast<std::uint8_t>((round + WarmUpRounds) % 128);
        Trip(echo, ours, phase, value, round >= 0);
        Trip(echo, bare, phase, value, round >= 0);
    }
    if (ours.Microseconds.empty() || bare.Microseconds.empty())
        throw std::runtime_error("no echo came back");

    const double period = echo.PeriodMicroseconds();
    const double ourMedian = Percentile(ours.Microseconds, 0.5);
    const double bareMedian = Percentile(bare.Microseconds, 0.5);
    const long ourCycles = Percentile(ours.Cycles, 0.5);
    const long bareCycles = Percentile(bare.Cycles, 0.5);
    const double added = ourMedian - bareMedian;
    const double addedPercent = added / bareMedian * 100;

    std::printf("JACK period: %u frames at %u Hz = %.1f µs (dummy driver, no realtime)\n",
                echo.PeriodFrames(), echo.SampleRate(), period);
    std::printf("%-34s %16s %16s\n", "", "ours", "bare RtMidi");
    std::printf("%-34s %16.0f %16.0f\n", "messages per second", burst.OurRate, burst.BareRate);
    std::printf("%-34s %16ld %16ld\n", "burst of 10000 arrived", burst.OurCount, burst.BareCount);
    std::printf("burst: ours got %ld fewer than bare RtMidi (at most %ld: one cycle that the load "
                "takes from a client)\n",
                std::max(0L, burst.BareCount - burst.OurCount), BurstWindow);
    std::printf("round trips: %d rounds of ours then bare, sent at %d points of the period\n",
                Rounds, Phases);
    std::printf("%-34s %13.0f µs %13.0f µs\n", "round trip median", ourMedian, bareMedian);
    std::printf("%-34s %16.3f %16.3f\n", "  in periods", ourMedian / period, bareMedian / period);
    std::printf("%-34s %13.0f µs %13.0f µs\n", "round trip 99th percentile",
                Percentile(ours.Microseconds, 0.99), Percentile(bare.Microseconds, 0.99));
    std::printf("%-34s %16ld %16ld\n", "cycles from send to echo, median", ourCycles, bareCycles);
    std::printf("%-34s %16ld %16ld\n", "  trips of another cycle count",
                OtherCycleCounts(ours.Cycles, ourCycles),
                OtherCycleCounts(bare.Cycles, bareCycles));
    std::printf("%-34s %16d %16d\n", "echoes that did not come back", ours.Lost, bare.Lost);
    std::printf("round trip median added by our layer: %+.0f µs = %+.2f periods = %+.1f%% "
                "(budget %.0f%%)\n",
                added, added / period, addedPercent, BudgetPercent);
    const bool within =
        addedPercent <= BudgetPercent && burst.OurCount >= burst.BareCount - BurstWindow;
    std::printf("%s\n", within ? "OK" : "OVER BUDGET OR MESSAGES LOST");
    return within ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    try {
        JackServer server(
            {.Name = "corvanel-bench", .SampleRate = SampleRate, .PeriodFrames = PeriodFrames});
        server.MakeDefault();
        return Measure();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "midi_input_bench: %s\n", error.what());
        return 2;
    }
}
