// The input path from a JACK peer, measured through the port classes and through bare RtMidi on
// the same path in the same run: messages per second handed to the handler, the round trip
// (our output, the peer echoes, our input) and a burst of 10,000 control changes.
// Needs a running JACK server (JACK_DEFAULT_SERVER); bench/run-midi.sh starts one.

#include "MidiPeer.h"
#include "midi/RtMidiService.h"
#include "midi/TMidiInput.h"
#include "midi/TMidiOutput.h"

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
    void Arrived(std::uint8_t Status, std::uint8_t Data1, std::uint8_t Data2) {
        {
            std::lock_guard Lock(CountMutex);
            ++Count;
            Last = Clock::now();
            if (Status == Wanted[0] && Data1 == Wanted[1] && Data2 == Wanted[2])
                Seen = true;
        }
        Changed.notify_all();
    }
    // Marks the message that the next WaitForWanted waits for.
    void Expect(std::array<std::uint8_t, 3> Message) {
        std::lock_guard Lock(CountMutex);
        Wanted = Message;
        Seen = false;
    }
    bool WaitForWanted(std::chrono::milliseconds Timeout) {
        std::unique_lock Lock(CountMutex);
        return Changed.wait_for(Lock, Timeout, [&] { return Seen; });
    }
    bool WaitFor(long Wanted) {
        std::unique_lock Lock(CountMutex);
        return Changed.wait_for(Lock, Patience, [&] { return Count >= Wanted; });
    }
    long Total() {
        std::lock_guard Lock(CountMutex);
        return Count;
    }
    Clock::time_point LastArrival() {
        std::lock_guard Lock(CountMutex);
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
    BareRtMidi(const std::string& Source, const std::string& Target)
        : In(RtMidi::UNIX_JACK, "BareRtMidi"), Out(RtMidi::UNIX_JACK, "BareRtMidiOut") {
        In.ignoreTypes(false, false, false);
        In.setCallback(&Received, &Counted);
        In.openPort(Find(In, Source), "in");
        Out.openPort(Find(Out, Target), "out");
    }
    void Send(const std::vector<std::uint8_t>& Bytes) { Out.sendMessage(&Bytes); }
    Arrivals Counted;

private:
    static unsigned Find(RtMidi& Port, const std::string& Name) {
        for (unsigned Number = 0; Number < Port.getPortCount(); ++Number) {
            if (Port.getPortName(Number) == Name)
                return Number;
        }
        throw std::runtime_error("no port " + Name);
    }
    static void Received(double, std::vector<unsigned char>* Message, void* Counter) {
        const auto Byte = [&](std::size_t Index) {
            return Index < Message->size() ? (*Message)[Index] : std::uint8_t(0);
        };
        static_cast<Arrivals*>(Counter)->Arrived(Byte(0), Byte(1), Byte(2));
    }

    RtMidiIn In;
    RtMidiOut Out;
};

struct Ours {
    explicit Ours(const std::shared_ptr<MidiService>& Service) : Input(Service), Output(Service) {}
    TMidiInput Input;
    TMidiOutput Output;
    Arrivals Counted;
};

int Position(const QStringList& Names, const std::string& Name) {
    const int Found = Names.indexOf(QString::fromStdString(Name));
    if (Found < 0)
        throw std::runtime_error("not listed: " + Name);
    return Found;
}

// Sends the burst as fast as the JACK path carries it. JACK moves a bounded number of events
// per cycle and drops the rest at the sender's port, so at most Window messages are on their
// way at any time; every message missing at the end was lost on the way in.
double Burst(MidiPeer& Source, Arrivals& First, Arrivals& Second, long& FirstGot, long& SecondGot,
             double& SecondRate) {
    constexpr long Window = 16;
    const long FirstBefore = First.Total();
    const long SecondBefore = Second.Total();
    const auto Start = Clock::now();
    auto Delivered = [&] {
        return std::min(First.Total() - FirstBefore, Second.Total() - SecondBefore);
    };
    auto Progress = Clock::now();
    long Done = 0;
    for (long Sent = 0; Sent < BurstSize && Clock::now() - Progress < Patience;) {
        if (Sent - Delivered() >= Window) {
            std::this_thread::sleep_for(20us);
            continue;
        }
        const std::vector<std::uint8_t> Change{0xB0, static_cast<std::uint8_t>(Sent % 120),
                                               static_cast<std::uint8_t>(Sent % 128)};
        if (Source.TrySend(Change))
            ++Sent;
        if (Delivered() > Done) {
            Done = Delivered();
            Progress = Clock::now();
        }
    }
    First.WaitFor(FirstBefore + BurstSize);
    Second.WaitFor(SecondBefore + BurstSize);
    FirstGot = First.Total() - FirstBefore;
    SecondGot = Second.Total() - SecondBefore;
    const auto Seconds = [&](Clock::time_point End) {
        return std::chrono::duration<double>(End - Start).count();
    };
    SecondRate = SecondGot / Seconds(Second.LastArrival());
    return FirstGot / Seconds(First.LastArrival());
}

// One trip of Message; false when the echo did not come back (JACK drops the events of a cycle
// that a client misses on a loaded machine without realtime scheduling).
template <typename Send>
bool RoundTrip(Arrivals& Counted, std::array<std::uint8_t, 3> Message, Send&& SendOne,
               std::vector<double>& Trips) {
    Counted.Expect(Message);
    const auto Start = Clock::now();
    SendOne(Message);
    if (!Counted.WaitForWanted(1s))
        return false;
    Trips.push_back(std::chrono::duration<double, std::milli>(Clock::now() - Start).count());
    return true;
}

double Percentile(std::vector<double> Values, double Fraction) {
    std::sort(Values.begin(), Values.end());
    return Values[static_cast<std::size_t>(Fraction * (Values.size() - 1))];
}

} // namespace

int Measure() {
    auto Service = std::make_shared<RtMidiService>(ChooseMidiApi());
    if (Service->System() != MidiSystem::Jack) {
        std::fprintf(stderr, "No JACK server answers; start one or use bench/run-midi.sh\n");
        return 2;
    }
    MidiPeer Source("SourcePeer");
    // One echo serves both sides, so that both round trips cross the same JACK clients in the
    // same order within a cycle; both inputs hear every echo.
    MidiPeer Echo("EchoPeer", true);
    Ours Layer(Service);
    Layer.Input.OnShortMessage = [&](std::uint8_t Status, std::uint8_t Data1, std::uint8_t Data2) {
        Layer.Counted.Arrived(Status, Data1, Data2);
    };

    // Throughput and the burst: both inputs listen to the same source at once.
    Layer.Input.Open(Position(Layer.Input.Names(), Source.OutputName()));
    BareRtMidi BareFromSource(Source.OutputName(), Echo.InputName());
    long OurCount = 0;
    long BareCount = 0;
    double BareRate = 0;
    const double OurRate =
        Burst(Source, Layer.Counted, BareFromSource.Counted, OurCount, BareCount, BareRate);
    Layer.Input.Close();

    // Round trips through the echoing peer, ours and bare in turn.
    const QStringList Inputs = TMidiInput(Service).Names();
    const QStringList Outputs = TMidiOutput(Service).Names();
    Layer.Input.Open(Position(Inputs, Echo.OutputName()));
    Layer.Output.Open(Position(Outputs, Echo.InputName()));
    BareRtMidi Bare(Echo.OutputName(), Echo.InputName());
    std::vector<double> OurTrips;
    std::vector<double> BareTrips;
    // Each side waits for its own controller, so the echo of the other side is no answer.
    int Lost = 0;
    for (int Trip = 0; Trip < RoundTrips; ++Trip) {
        const auto Value = static_cast<std::uint8_t>(Trip % 128);
        Lost += !RoundTrip(
            Layer.Counted, {0xB1, 7, Value},
            [&](auto Message) { Layer.Output.SendShort(Message[0], Message[1], Message[2]); },
            OurTrips);
        Lost += !RoundTrip(
            Bare.Counted, {0xB1, 8, Value},
            [&](auto Message) {
                Bare.Send({Message[0], Message[1], Message[2]});
            },
            BareTrips);
    }
    if (OurTrips.empty() || BareTrips.empty())
        throw std::runtime_error("no echo came back");

    const double OurMedian = Percentile(OurTrips, 0.5);
    const double BareMedian = Percentile(BareTrips, 0.5);
    const double OurP99 = Percentile(OurTrips, 0.99);
    const double BareP99 = Percentile(BareTrips, 0.99);
    const double Added = (OurMedian - BareMedian) / BareMedian * 100;
    std::printf("%-28s %14s %14s\n", "", "ours", "bare RtMidi");
    std::printf("%-28s %14.0f %14.0f\n", "messages per second", OurRate, BareRate);
    std::printf("%-28s %11.3f ms %11.3f ms\n", "round trip median", OurMedian, BareMedian);
    std::printf("%-28s %11.3f ms %11.3f ms\n", "round trip 99th percentile", OurP99, BareP99);
    std::printf("%-28s %14ld %14ld\n", "burst of 10000 arrived", OurCount, BareCount);
    std::printf("round trips whose echo JACK dropped: %d of %d\n", Lost, 2 * RoundTrips);
    std::printf("round trip median added by our layer: %+.1f%% (budget 10%%)\n", Added);
    const bool Within = Added <= 10 && OurCount == BurstSize;
    std::printf("%s\n", Within ? "OK" : "OVER BUDGET OR MESSAGES LOST");
    return Within ? 0 : 1;
}

int main() {
    try {
        return Measure();
    } catch (const std::exception& Error) {
        std::fprintf(stderr, "midi_input_bench: %s\n", Error.what());
        return 2;
    }
}
