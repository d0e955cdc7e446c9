// From Mutate to the last control change on a JACK port: the editor with its Explore window on
// a JACK server of its own (256 frames at 48 kHz), its output connected to a sink client that
// stamps every event with its frame. Each run times from the command to the frame of the last
// control change it sent, and prints "period US", "latency MEDIAN_US P99_US MAX_US" and, for a
// sweep of 128 steps across the morph pad, one step a millisecond as a controller sends them,
// "sweep-repeats N": how often one controller reached the sink twice in one JACK cycle, and
// "sweep-settled US": from the last step to the last control change. Exits 1 on a repeat.
#include "editor/TEditorForm.h"
#include "editor/XEditorMidi.h"
#include "explore/TExploreForm.h"
#include "explore/TMorphPad.h"
#include "explore/core/RowChanges.h"
#include "interface/services/ErrorGuard.h"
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
#include <stdexcept>
#include <vector>

namespace {

// A JACK client that keeps the controller number and the frame of every control change it
// receives; the process callback only writes into a fixed array and bumps an atomic count.
class ControlSink {
public:
    static constexpr std::size_t Capacity = 1 << 16;
    struct XEvent {
        std::uint8_t Number = 0;
        jack_nframes_t Cycle = 0; // the first frame of the cycle that brought it
        jack_nframes_t Frame = 0;
    };

    ControlSink() {
        jack_status_t status;
        client = jack_client_open("Sink", JackNoStartServer, &status);
        if (!client)
            throw std::runtime_error("JACK refuses the sink");
        port = jack_port_register(client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(client, &Process, this);
        if (!port || jack_activate(client) != 0)
            throw std::runtime_error("JACK does not run the sink");
    }
    ~ControlSink() { jack_client_close(client); }

    std::size_t Count() const { return count.load(std::memory_order_acquire); }
    const XEvent& Event(std::size_t index) const { return events[index]; }
    // Microseconds on JACK's clock.
    jack_time_t Now() const { return jack_get_time(); }
    jack_time_t TimeOf(jack_nframes_t frame) const { return jack_frames_to_time(client, frame); }
    double PeriodMicroseconds() const {
        return 1e6 * jack_get_buffer_size(client) / jack_get_sample_rate(client);
    }

private:
    static int Process(jack_nframes_t frames, void* self) {
        auto& sink = *static_cast<ControlSink*>(self);
        void* buffer = jack_port_get_buffer(sink.port, frames);
        const jack_nframes_t start = jack_last_frame_time(sink.client);
        // The longest time between two cycles' starts on the wall clock: the dummy driver without
        // real-time scheduling runs late on a loaded machine.
        const jack_time_t now = jack_get_time();
        const jack_time_t previous = sink.lastCycleAt.exchange(now, std::memory_order_relaxed);
        if (previous != 0 && now - previous > sink.longestGap.load(std::memory_order_relaxed))
            sink.longestGap.store(now - previous, std::memory_order_relaxed);
        const std::uint32_t total = jack_midi_get_event_count(buffer);
        std::size_t at = sink.count.load(std::memory_order_relaxed);
        for (std::uint32_t index = 0; index < total && at < Capacity; ++index) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, buffer, index) != 0 || event.size != 3 ||
                (event.buffer[0] & 0xF0) != 0xB0)
                continue;
            sink.events[at++] = {event.buffer[1], start, start + event.time};
        }
        sink.count.store(at, std::memory_order_release);
        return 0;
    }

    jack_client_t* client = nullptr;
    jack_port_t* port = nullptr;
    std::array<XEvent, Capacity> events{};
    std::atomic<std::size_t> count = 0;
    std::atomic<jack_time_t> lastCycleAt = 0;

public:
    std::atomic<jack_time_t> longestGap = 0;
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

int Measure(TEditorForm& editor, ControlSink& sink) {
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
            throw std::runtime_error("the control changes did not arrive");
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

    QComboBox* corner = explore.findChildren<QComboBox*>().at(2);
    corner->setCurrentIndex(corner->findData(5));
    const std::size_t sweepFrom = sink.Count();
    jack_time_t lastStep = 0;
    for (int step = 0; step <= TMorphPad::Scale; ++step) {
        explore.Pad().SetPoint(step, 0);
        lastStep = sink.Now();
        WaitFor([&] { return sink.Now() - lastStep >= 1000; });
    }
    WaitFor([&] { return !explore.Waiting(); });
    WaitFor([&] { return false; }, std::chrono::milliseconds(100));
    // A controller that arrives twice in the same cycle left twice within one period.
    std::map<int, jack_nframes_t> lastCycle;
    int repeats = 0;
    for (std::size_t index = sweepFrom; index < sink.Count(); ++index) {
        const auto& event = sink.Event(index);
        const auto last = lastCycle.find(event.Number);
        if (last != lastCycle.end() && last->second == event.Cycle)
            ++repeats;
        lastCycle[event.Number] = event.Cycle;
    }
    const jack_time_t settled = sink.TimeOf(sink.Event(sink.Count() - 1).Frame);
    std::printf("sweep-messages %zu\nsweep-repeats %d\nsweep-settled %lld\n"
                "longest-cycle-gap %llu\n",
                sink.Count() - sweepFrom, repeats,
                static_cast<long long>(settled) - static_cast<long long>(lastStep),
                static_cast<unsigned long long>(sink.longestGap.load()));
    explore.close();
    return repeats == 0 ? 0 : 1;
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
    XRegistry registry;
    registry.OpenKey(QStringLiteral("\\Software\\Quillvane\\Corvanel"));
    registry.WriteGroupString("MIDI", "Output", "Sink:in");
    XSynthesizer bank;
    bank.PatchFile = configHome.filePath("bank.cvb");
    bank.SaveBank();
    TEditorForm editor(nullptr, {QStringLiteral("corvanel"), bank.PatchFile});
    editor.show();
    if (!WaitFor([&] { return editor.Midi().IsOpen(XDeviceSetting::Output); })) {
        std::fprintf(stderr, "the editor did not open Sink:in\n");
        return 1;
    }
    return Measure(editor, sink);
}
