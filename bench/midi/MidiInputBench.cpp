// The input path from a JACK peer, measured through the port classes and through bare RtMidi on
// the same path in the same run: messages per second handed to the handler, the round trip
// (our output, the peer echoes, our input) and a burst of 10,000 control changes.
// Needs a running JACK server (JACK_DEFAULT_SERVER); bench/run-midi.sh starts one.

#include "midi/RtMidiService.h"
#include "midi/TMidiInput.h"
#include "midi/TMidiOutput.h"
#include "support/SynthPeer.h"

#include <RtMidi.h>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int BurstSize = 10000;
constexpr int RoundTrips = 400;
constexpr auto Patience = 10s;

// Counts arrivals and lets one thread wait for a count; safe from any thread.
class Arrivals {
public:
    void Arrived(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
        {
            std::lock_guard lock(CountMutex);
            ++Count;
            Last = Clock::now();
            if (status == Wanted[0] && data1 == Wanted[1] && data2 == Wanted[2])
                Seen = true;
        }
        Changed.notify_all();
    }
    // Marks the message that the next WaitForWanted waits for.
    void Expect(std::array<std::uint8_t, 3> message) {
        std::lock_guard lock(CountMutex);
        Wanted = message;
        Seen = false;
    }
    bool WaitForWanted(std::chrono::milliseconds timeout) {
        std::unique_lock lock(CountMutex);
        return Changed.wait_for(lock, timeout, [&] { return Seen; });
    }
    bool WaitFor(long wanted) {
        std::unique_lock lock(CountMutex);
        return Changed.wait_for(lock, Patience, [&] { return Count >= wanted; });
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
    std::condition_variable Changed;      // with CountMutex
    long Count = 0;                       // guarded by CountMutex
    Clock::time_point Last;               // guarded by CountMutex
    std::array<std::uint8_t, 3> Wanted{}; // guarded by CountMutex
    bool Seen = false;                    // guarded by CountMutex
};

// The same path without our layer: RtMidi's JACK objects, opened on the peer's ports by name.
class BareRtMidi {
public:
    BareRtMidi(const std::string& source, const std::string& target)
        : In(RtMidi::UNIX_JACK, "BareRtMidi"), Out(RtMidi::UNIX_JACK, "BareRtMidiOut") {
        In.ignoreTypes(false, false, false);
        In.setCallback(&Received, &Counted);
        In.openPort(Find(In, source), "in");
        Out.openPort(Find(Out, target), "out");
    }
    void Send(const std::vector<std::uint8_t>& bytes) { Out.sendMessage(&bytes); }
    Arrivals Counted;

private:
    static unsigned Find(RtMidi& port, const std::string& name) {
        for (unsigned number = 0; number < port.getPortCount(); ++number) {
            if (port.getPortName(number) == name)
                return number;
        }
        throw std::runtime_error("no port " + name);
    }
    static void Received(double, std::vector<unsigned char>* message, void* counter) {
        const auto byte = [&](std::size_t index) {
            return index < message->size() ? (*message)[index] : std::uint8_t(0);
        };
        static_cast<Arrivals*>(counter)->Arrived(byte(0), byte(1), byte(2));
    }

    RtMidiIn In;
    RtMidiOut Out;
};

struct Ours {
    explicit Ours(const std::shared_ptr<MidiService>& service) : Input(service), Output(service) {}
    TMidiInput Input;
    TMidiOutput Output;
    Arrivals Counted;
};

int Position(const QStringList& names, const std::string& name) {
    const int found = names.indexOf(QString::fromStdString(name));
    if (found < 0)
        throw std::runtime_error("not listed: " + name);
    return found;
}

// Sends the burst as fast as the JACK path carries it. JACK moves a bounded number of events
// per cycle and drops the rest at the sender's port, so at most Window messages are on their
// way at any time; every message missing at the end was lost on the way in.
double Burst(SynthPeer& source, Arrivals& First, Arrivals& Second, long& firstGot, long& secondGot,
             double& secondRate) {
    constexpr long window = 16;
    const long FirstBefore = First.Total();
    const long secondBefore = Second.Total();
    const auto start = Clock::now();
    auto delivered = [&] {
        return std::min(First.Total() - FirstBefore, Second.Total() - secondBefore);
    };
    auto progress = Clock::now();
    long done = 0;
    for (long sent = 0; sent < BurstSize && Clock::now() - progress < Patience;) {
        if (sent - delivered() >= window) {
            std::this_thread::sleep_for(20us);
            continue;
        }
        const std::vector<std::uint8_t> change{0xB0, static_cast<std::uint8_t>(sent % 120),
                                               static_cast<std::uint8_t>(sent % 128)};
        if (source.TrySend(change))
            ++sent;
        if (delivered() > done) {
            done = delivered();
            progress = Clock::now();
        }
    }
    First.WaitFor(FirstBefore + BurstSize);
    Second.WaitFor(secondBefore + BurstSize);
    firstGot = First.Total() - FirstBefore;
    secondGot = Second.Total() - secondBefore;
    const auto seconds = [&](Clock::time_point end) {
        return std::chrono::duration<double>(end - start).count();
    };
    secondRate = secondGot / seconds(Second.LastArrival());
    return firstGot / seconds(First.LastArrival());
}

// One trip of Message; false when the echo did not come back (JACK drops the events of a cycle
// that a client misses on a loaded machine without realtime scheduling).
template <typename Send>
bool RoundTrip(Arrivals& counted, std::array<std::uint8_t, 3> message, Send&& sendOne,
               std::vector<double>& trips) {
    counted.Expect(message);
    const auto start = Clock::now();
    sendOne(message);
    if (!counted.WaitForWanted(1s))
        return false;
    trips.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    return true;
}

double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(fraction * (values.size() - 1))];
}

} // namespace

int Measure() {
    auto service = std::make_shared<RtMidiService>(ChooseMidiApi());
    if (service->System() != MidiSystem::Jack) {
        std::fprintf(stderr, "No JACK server answers; start one or use bench/run-midi.sh\n");
        return 2;
    }
    SynthPeer source("SourcePeer");
    // One echo serves both sides, so that both round trips cross the same JACK clients in the
    // same order within a cycle; both inputs hear every echo.
    SynthPeer echo("EchoPeer", {.Echo = true});
    Ours layer(service);
    layer.Input.OnShortMessage = [&](std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
        layer.Counted.Arrived(status, data1, data2);
    };

    // Throughput and the burst: both inputs listen to the same source at once.
    layer.Input.Open(Position(layer.Input.Names(), source.OutputName()));
    BareRtMidi bareFromSource(source.OutputName(), echo.InputName());
    long ourCount = 0;
    long bareCount = 0;
    double bareRate = 0;
    const double ourRate =
        Burst(source, layer.Counted, bareFromSource.Counted, ourCount, bareCount, bareRate);
    layer.Input.Close();

    // Round trips through the echoing peer, ours and bare in turn.
    const QStringList inputs = TMidiInput(service).Names();
    const QStringList outputs = TMidiOutput(service).Names();
    layer.Input.Open(Position(inputs, echo.OutputName()));
    layer.Output.Open(Position(outputs, echo.InputName()));
    BareRtMidi bare(echo.OutputName(), echo.InputName());
    std::vector<double> ourTrips;
    std::vector<double> bareTrips;
    // Each side waits for its own controller, so the echo of the other side is no answer.
    int lost = 0;
    for (int trip = 0; trip < RoundTrips; ++trip) {
        const auto value = static_cast<std::uint8_t>(trip % 128);
        lost += !RoundTrip(
            layer.Counted, {0xB1, 7, value},
            [&](auto message) { layer.Output.SendShort(message[0], message[1], message[2]); },
            ourTrips);
        lost += !RoundTrip(
            bare.Counted, {0xB1, 8, value},
            [&](auto message) {
                bare.Send({message[0], message[1], message[2]});
            },
            bareTrips);
    }
    if (ourTrips.empty() || bareTrips.empty())
        throw std::runtime_error("no echo came back");

    const double ourMedian = Percentile(ourTrips, 0.5);
    const double bareMedian = Percentile(bareTrips, 0.5);
    const double ourP99 = Percentile(ourTrips, 0.99);
    const double bareP99 = Percentile(bareTrips, 0.99);
    const double added = (ourMedian - bareMedian) / bareMedian * 100;
    std::printf("%-28s %14s %14s\n", "", "ours", "bare RtMidi");
    std::printf("%-28s %14.0f %14.0f\n", "messages per second", ourRate, bareRate);
    std::printf("%-28s %11.3f ms %11.3f ms\n", "round trip median", ourMedian, bareMedian);
    std::printf("%-28s %11.3f ms %11.3f ms\n", "round trip 99th percentile", ourP99, bareP99);
    std::printf("%-28s %14ld %14ld\n", "burst of 10000 arrived", ourCount, bareCount);
    std::printf("round trips whose echo JACK dropped: %d of %d\n", lost, 2 * RoundTrips);
    std::printf("round trip median added by our layer: %+.1f%% (budget 10%%)\n", added);
    const bool within = added <= 10 && ourCount == BurstSize;
    std::printf("%s\n", within ? "OK" : "OVER BUDGET OR MESSAGES LOST");
    return within ? 0 : 1;
}

int main() {
    try {
        return Measure();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "midi_input_bench: %s\n", error.what());
        return 2;
    }
}
