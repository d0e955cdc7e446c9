// From Mutate to the last control change on a JACK port, and a controller's sweep of the morph
// pad: the editor with its Explore window on a JACK server of its own (256 frames at 48 kHz), its
// output connected to a sink client that stamps every event with its frame, its thru input fed by
// a controller client. Mutate is timed from the command to the frame of the last control change
// it sent: "period US", "latency MEDIAN_US P99_US MAX_US". The sweep is 128 steps of a learned
// controller across the pad, one every 48 frames (1 ms) as a keyboard's knob sends them; each
// step's changed rows are timed from that step's message to the first control change that
// carries the step's value or a later one: "sweep-latency MEDIAN_US MAX_US" over the steps that
// changed a row, "sweep-misses N" (steps with a row that took longer than one period), "sweep-repeats N" (a controller twice in one
// cycle) and "sweep-final-wrong N" (rows whose last control change is not what the window
// shows). Exits 1 unless all three are 0.
#include "editor/TEditorForm.h"
#include "editor/XEditorMidi.h"
#include "explore/TExploreForm.h"
#include "explore/TMorphPad.h"
#include "explore/core/ExploreOperators.h"
#include "explore/core/RowChanges.h"
#include "explore/core/XEditBufferMirror.h"
#include "interface/services/ErrorGuard.h"
#include "midi/MidiSystemChoice.h"
#include "model/ParameterTable.h"
#include "model/XSynthesizer.h"
#include "support/JackServer.h"
#include "util/XRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A JACK client that keeps the controller number and the frame of every control change it
// receives; the process callback only writes into a fixed array and bumps an atomic count.
class ControlSink {
public:
    static constexpr std::size_t Capacity = 1 << 16;
    struct XEvent {
        std::uint8_t Number = 0;
        std::uint8_t Value = 0;
        jack_nframes_t Cycle = 0; // the first frame of the cycle that brought it
        jack_nframes_t Frame = 0;
    };

    ControlSink() {
        jack_status_t status;
        Client = jack_client_open("Sink", JackNoStartServer, &status);
        if (!Client)
            throw std::runtime_error("JACK refuses the sink");
        Port = jack_port_register(Client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(Client, &Process, this);
        if (!Port || jack_activate(Client) != 0)
            throw std::runtime_error("JACK does not run the sink");
    }
    ~ControlSink() { jack_client_close(Client); }

    std::size_t Count() const { return Counted.load(std::memory_order_acquire); }
    const XEvent& Event(std::size_t index) const { return Events[index]; }
    // Microseconds on JACK's clock.
    jack_time_t Now() const { return jack_get_time(); }
    jack_time_t TimeOf(jack_nframes_t frame) const { return jack_frames_to_time(Client, frame); }
    jack_nframes_t PeriodFrames() const { return jack_get_buffer_size(Client); }
    double Microseconds(jack_nframes_t frames) const {
        return 1e6 * frames / jack_get_sample_rate(Client);
    }
    double PeriodMicroseconds() const { return Microseconds(PeriodFrames()); }

private:
    static int Process(jack_nframes_t frames, void* self) {
        auto& sink = *static_cast<ControlSink*>(self);
        void* buffer = jack_port_get_buffer(sink.Port, frames);
        const jack_nframes_t start = jack_last_frame_time(sink.Client);
        // The longest time between two cycles' starts on the wall clock: the dummy driver without
        // real-time scheduling runs late on a loaded machine.
        const jack_time_t now = jack_get_time();
        const jack_time_t previous = sink.LastCycleAt.exchange(now, std::memory_order_relaxed);
        if (previous != 0 && now - previous > sink.LongestGap.load(std::memory_order_relaxed))
            sink.LongestGap.store(now - previous, std::memory_order_relaxed);
        const std::uint32_t total = jack_midi_get_event_count(buffer);
        std::size_t at = sink.Counted.load(std::memory_order_relaxed);
        for (std::uint32_t index = 0; index < total && at < Capacity; ++index) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, buffer, index) != 0 || event.size != 3 ||
                (event.buffer[0] & 0xF0) != 0xB0)
                continue;
            sink.Events[at++] = {event.buffer[1], event.buffer[2], start, start + event.time};
        }
        sink.Counted.store(at, std::memory_order_release);
        return 0;
    }

    jack_client_t* Client = nullptr;
    jack_port_t* Port = nullptr;
    std::array<XEvent, Capacity> Events{};
    std::atomic<std::size_t> Counted = 0;
    std::atomic<jack_time_t> LastCycleAt = 0;

public:
    std::atomic<jack_time_t> LongestGap = 0;
};

// A JACK client that plays a controller: once started, it sends control change Number with the
// values 0 to 127 on channel 1, one every StepFrames frames, and keeps the frame of each.
class ControllerFeeder {
public:
    static constexpr int Number = 21;
    static constexpr int Steps = 128;
    static constexpr jack_nframes_t StepFrames = 48;

    ControllerFeeder() {
        jack_status_t status;
        Client = jack_client_open("Feeder", JackNoStartServer, &status);
        if (!Client)
            throw std::runtime_error("JACK refuses the feeder");
        Port = jack_port_register(Client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback(Client, &Process, this);
        if (!Port || jack_activate(Client) != 0)
            throw std::runtime_error("JACK does not run the feeder");
    }
    ~ControllerFeeder() {
        jack_deactivate(Client);
        jack_client_close(Client);
    }

    bool Connected() const { return jack_port_connected(Port) > 0; }
    void Start() { Started.store(true, std::memory_order_release); }
    bool Done() const { return Sent.load(std::memory_order_acquire) == Steps; }
    // After Done: the frame of step Step's message.
    jack_nframes_t FrameOf(int step) const { return First + jack_nframes_t(step) * StepFrames; }

private:
    static int Process(jack_nframes_t frames, void* self) {
        auto& feeder = *static_cast<ControllerFeeder*>(self);
        void* buffer = jack_port_get_buffer(feeder.Port, frames);
        jack_midi_clear_buffer(buffer);
        if (!feeder.Started.load(std::memory_order_acquire))
            return 0;
        const jack_nframes_t start = jack_last_frame_time(feeder.Client);
        int step = feeder.Sent.load(std::memory_order_relaxed);
        if (step == 0)
            feeder.First = start;
        for (; step < Steps && feeder.FrameOf(step) < start + frames; ++step) {
            const jack_midi_data_t message[3] = {0xB0, Number, jack_midi_data_t(step)};
            jack_midi_event_write(buffer, feeder.FrameOf(step) - start, message, 3);
        }
        feeder.Sent.store(step, std::memory_order_release);
        return 0;
    }

    jack_client_t* Client = nullptr;
    jack_port_t* Port = nullptr;
    std::atomic<bool> Started = false;
    std::atomic<int> Sent = 0;
    jack_nframes_t First = 0;
};

bool WaitFor(const std::function<bool()>& done,
             std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

double Percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(share * double(values.size())))];
}

// What the window sends at each step of the sweep along the pad's top edge: the mix of the
// current patch at (0, 0) and slot Corner at (Scale, 0).
std::vector<XPatch> SweepPatches(const TEditorForm& editor, const TExploreForm& explore,
                                 int corner) {
    const XPatch current = editor.CurrentPatch();
    const std::array<XPatch, 4> corners{current, editor.Synthesizer().Patches[std::size_t(corner)],
                                        current, current};
    std::vector<XPatch> patches;
    for (int step = 0; step < ControllerFeeder::Steps; ++step)
        patches.push_back(Morph(corners, PadWeights(step, 0, TMorphPad::Scale), explore.Locks()));
    return patches;
}

// Frames from Since to the first control change of Controller at or after it that carries the
// row's value at step Step or at a later step (the newest value wins); nothing when none does.
std::optional<jack_nframes_t> FramesToServe(const std::vector<ControlSink::XEvent>& events,
                                            int controller, const std::vector<int>& values,
                                            int step, jack_nframes_t since) {
    std::set<int> later(values.begin() + step, values.end());
    for (int before = 0; before < step; ++before)
        later.erase(values[std::size_t(before)]);
    for (const ControlSink::XEvent& event : events) {
        if (event.Number == controller && event.Frame >= since && later.contains(event.Value))
            return event.Frame - since;
    }
    return std::nullopt;
}

int CountRepeats(const std::vector<ControlSink::XEvent>& events) {
    std::map<int, jack_nframes_t> lastCycle;
    int repeats = 0;
    for (const ControlSink::XEvent& event : events) {
        const auto last = lastCycle.find(event.Number);
        if (last != lastCycle.end() && last->second == event.Cycle)
            ++repeats;
        lastCycle[event.Number] = event.Cycle;
    }
    return repeats;
}

// A row that sends a control change, with its value at every step of the sweep.
struct XSweepRow {
    int Controller = 0;
    std::vector<int> Values;
};

std::vector<XSweepRow> SweepRows(const std::vector<XPatch>& patches) {
    std::vector<XSweepRow> rows;
    for (const XParameterRow& row : ParameterTable()) {
        const int controller = row.Byte < 0 ? 0 : SendingController(row.Byte);
        if (controller == 0)
            continue;
        XSweepRow& sweepRow = rows.emplace_back(XSweepRow{controller, {}});
        for (const XPatch& patch : patches)
            sweepRow.Values.push_back(patch.Data[std::size_t(row.Byte)]);
    }
    return rows;
}

// The rows whose last control change (or, without one, the value before the sweep) is not the
// value of the sweep's last step.
int FinalWrong(const std::vector<XSweepRow>& rows, const std::vector<ControlSink::XEvent>& events) {
    int wrong = 0;
    for (const XSweepRow& row : rows) {
        int last = row.Values.front();
        for (const ControlSink::XEvent& event : events)
            last = event.Number == row.Controller ? event.Value : last;
        wrong += last != row.Values.back() ? 1 : 0;
    }
    return wrong;
}

// Each step's latency, its slowest changed row's; nothing for a step that changed no row, and
// more than a period for one whose row never left.
std::vector<std::optional<jack_nframes_t>> StepFrames(const std::vector<XSweepRow>& rows,
                                                      const std::vector<ControlSink::XEvent>& events,
                                                      const ControllerFeeder& feeder,
                                                      jack_nframes_t period) {
    std::vector<std::optional<jack_nframes_t>> steps;
    for (int step = 1; step < ControllerFeeder::Steps; ++step) {
        std::optional<jack_nframes_t> slowest;
        for (const XSweepRow& row : rows) {
            const auto at = std::size_t(step);
            if (row.Values[at] == row.Values[at - 1])
                continue;
            const auto frames =
                FramesToServe(events, row.Controller, row.Values, step, feeder.FrameOf(step));
            slowest = std::max(slowest.value_or(0), frames.value_or(period + 1));
        }
        steps.push_back(slowest);
    }
    return steps;
}

// Each step's changed rows against that step's controller message, and the edit buffer at the
// end against what the window shows.
int MeasureSweep(TEditorForm& editor, TExploreForm& explore, ControlSink& sink,
                 ControllerFeeder& feeder) {
    constexpr int Corner = 5;
    QComboBox* corner = explore.findChildren<QComboBox*>().at(2);
    corner->setCurrentIndex(corner->findData(Corner));
    const std::vector<XSweepRow> rows = SweepRows(SweepPatches(editor, explore, Corner));
    const std::size_t sweepFrom = sink.Count();
    feeder.Start();
    if (!WaitFor([&] { return feeder.Done(); }))
        throw std::runtime_error("the controller's sweep did not run");
    WaitFor([&] { return !explore.Waiting(); });
    WaitFor([&] { return false; }, std::chrono::milliseconds(100));
    std::vector<ControlSink::XEvent> events;
    for (std::size_t index = sweepFrom; index < sink.Count(); ++index)
        events.push_back(sink.Event(index));

    std::vector<double> latencies;
    int misses = 0;
    for (const auto& frames : StepFrames(rows, events, feeder, sink.PeriodFrames())) {
        if (frames && *frames > sink.PeriodFrames())
            ++misses;
        else if (frames)
            latencies.push_back(sink.Microseconds(*frames));
    }
    const int repeats = CountRepeats(events);
    const int finalWrong = FinalWrong(rows, events);
    std::printf("sweep-messages %zu\nsweep-latency %.0f %.0f\nsweep-misses %d\n"
                "sweep-repeats %d\nsweep-final-wrong %d\nlongest-cycle-gap %llu\n",
                events.size(), latencies.empty() ? 0.0 : Percentile(latencies, 0.5),
                latencies.empty() ? 0.0 : Percentile(latencies, 1.0), misses, repeats, finalWrong,
                static_cast<unsigned long long>(sink.LongestGap.load()));
    explore.close();
    return misses == 0 && repeats == 0 && finalWrong == 0 && !latencies.empty() ? 0 : 1;
}

int Measure(TEditorForm& editor, ControlSink& sink, ControllerFeeder& feeder) {
    TExploreForm& explore = editor.OpenExplore();
    explore.SetLocked(9, true); // SplitKey would go in a dump, not as a control change
    explore.StrengthField().setValue(60);
    std::vector<double> latencies;
    for (int run = 0; run < 300; ++run) {
        const XPatch before = editor.CurrentPatch();
        const std::size_t from = sink.Count();
        const jack_time_t pressed = sink.Now();
        explore.MutateCurrent();
        const std::size_t changed = ChangedRows(before, editor.CurrentPatch()).size();
        if (!WaitFor([&] { return sink.Count() >= from + changed; }))
            throw std::runtime_error("press " + std::to_string(run) + ": " +
                                     std::to_string(sink.Count() - from) + " of " +
                                     std::to_string(changed) + " control changes arrived");
        if (changed == 0)
            continue;
        const jack_time_t last = sink.TimeOf(sink.Event(from + changed - 1).Frame);
        latencies.push_back(double(last > pressed ? last - pressed : 0));
        // The next run starts after the period, so that the window sends at once.
        QThread::usleep(6000);
    }
    std::printf("period %.0f\nlatency %.0f %.0f %.0f\n", sink.PeriodMicroseconds(),
                Percentile(latencies, 0.5), Percentile(latencies, 0.99),
                Percentile(latencies, 1.0));

    return MeasureSweep(editor, explore, sink, feeder);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir configHome;
    qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
    JackServer server(JackServer::Options{.PeriodFrames = 256});
    server.MakeDefault();
    TApplication application(argc, argv);
    ControlSink sink;
    ControllerFeeder feeder;
    XRegistry registry;
    registry.OpenKey(QStringLiteral("\\Software\\Quillvane\\Corvanel"));
    registry.WriteGroupString("MIDI", "Output", "Sink:in");
    registry.WriteGroupString("MIDI", "Thru", "Feeder:out");
    registry.WriteGroupString("Controllers", "Map",
                              QStringLiteral("1 %1 Explore.MorphX absolute\n")
                                  .arg(ControllerFeeder::Number));
    XSynthesizer bank;
    bank.PatchFile = configHome.filePath("bank.cvb");
    bank.SaveBank();
    TEditorForm editor(ChooseMidiService().Service, nullptr,
                       {QStringLiteral("corvanel"), bank.PatchFile});
    editor.show();
    if (!WaitFor([&] {
            return editor.Midi().IsOpen(XDeviceSetting::Output) &&
                   editor.Midi().IsOpen(XDeviceSetting::Thru);
        })) {
        std::fprintf(stderr, "the editor did not open Sink:in and Feeder:out\n");
        return 1;
    }
    // The server reorders its graph for the thru input's connection, and its cycles run late
    // meanwhile; the start's transfer holds the window's sends: the presses start once both
    // have settled.
    WaitFor([&] { return feeder.Connected(); });
    WaitFor([&] { return false; }, std::chrono::milliseconds(300));
    WaitFor([&] { return editor.SlotClickAllowed(); });
    return Measure(editor, sink, feeder);
}
