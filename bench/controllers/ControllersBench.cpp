// A learned controller on MIDI Thru against the same keyboard's unmapped controller, through the
// real editor window on a JACK server of its own: the time from the keyboard's message to the
// synthesizer's, and a sweep of 1,000 messages a second.
#include "editor/TControllerDesk.h"
#include "editor/TEditorForm.h"
#include "midi/MidiSystemChoice.h"
#include "model/XSynthesizer.h"
#include "support/JackServer.h"
#include "support/ScriptedModal.h"
#include "support/SynthPeer.h"
#include "util/XRegistry.h"

#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using Steady = std::chrono::steady_clock;
using Message = SynthPeer::Message;

constexpr int SampleRate = 48000;
constexpr int PeriodFrames = 256;
constexpr double PeriodMicroseconds = 1e6 * PeriodFrames / SampleRate;
constexpr std::uint8_t Mapped = 21;
constexpr std::uint8_t Unmapped = 22;
constexpr std::uint8_t RegistrationController = 70;

double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    return values[std::size_t(fraction * double(values.size() - 1))];
}

// Runs the window thread until the synthesizer has Count messages; false after a second.
bool ServeUntil(const SynthPeer& synth, std::size_t count) {
    const auto deadline = Steady::now() + std::chrono::seconds(1);
    while (synth.Received().size() < count) {
        if (Steady::now() > deadline)
            return false;
        QCoreApplication::processEvents();
    }
    return true;
}

struct TFigures {
    double Median = 0;
    double P99 = 0;
    int Lost = 0;
};

// Each message waits for the one before to arrive, so that every figure is one message's trip.
TFigures Trips(SynthPeer& keyboard, const SynthPeer& synth, std::uint8_t controller,
               std::uint8_t expectedController, int count) {
    std::vector<double> trips;
    int lost = 0;
    for (int index = 0; index < count; ++index) {
        const std::uint8_t value = std::uint8_t(index % 2 == 0 ? 100 : 20);
        const std::size_t before = synth.Received().size();
        const Steady::time_point sent = Steady::now();
        keyboard.Send({0xB0, controller, value});
        if (!ServeUntil(synth, before + 1)) {
            ++lost;
            continue;
        }
        if (synth.Received().back() != Message{0xB0, expectedController, value})
            throw std::runtime_error("another message arrived");
        trips.push_back(std::chrono::duration<double, std::micro>(Steady::now() - sent).count());
    }
    return {Percentile(trips, 0.5), Percentile(trips, 0.99), lost};
}

// A second of 1,000 messages a second, each a new value: every one leaves once, and the sweep is
// one step of the history.
bool Sweep(SynthPeer& keyboard, const SynthPeer& synth, TEditorForm& form) {
    const std::size_t before = synth.Received().size();
    const std::size_t steps = form.Edits().Steps().UndoCount();
    Steady::time_point next = Steady::now();
    for (int index = 0; index < 1000; ++index) {
        keyboard.Send({0xB0, Mapped, std::uint8_t(index % 2 == 0 ? 1 : 2)});
        next += std::chrono::milliseconds(1);
        while (Steady::now() < next)
            QCoreApplication::processEvents();
    }
    ServeUntil(synth, before + 1000);
    const auto rest =
        Steady::now() + std::chrono::milliseconds(2 * TControllerDesk::GesturePauseMilliseconds);
    while (Steady::now() < rest)
        QCoreApplication::processEvents();
    const std::vector<Message> received = synth.Received();
    int moves = 0;
    for (std::size_t index = before; index < received.size(); ++index)
        moves += received[index].size() == 3 && received[index][1] == RegistrationController;
    const std::size_t gained = form.Edits().Steps().UndoCount() - steps;
    std::printf("sweep: %d of 1000 messages left as CC %d, history gained %zu step(s)\n", moves,
                RegistrationController, gained);
    return moves == 1000 && gained == 1;
}

int Measure(int count) {
    SynthPeer synth("BenchSynth");
    SynthPeer keyboard("BenchKeyboard");
    {
        XRegistry registry;
        registry.OpenKey(QStringLiteral("\\Software\\Quillvane\\Corvanel"));
        registry.WriteGroupString("MIDI", "Input", QString::fromStdString(synth.OutputName()));
        registry.WriteGroupString("MIDI", "Output", QString::fromStdString(synth.InputName()));
        registry.WriteGroupString("MIDI", "Thru", QString::fromStdString(keyboard.OutputName()));
        registry.WriteGroupString("Controllers", "Map",
                                  QStringLiteral("1 21 Strings.Registration absolute\n"));
    }
    ScriptedModal dialogs;
    TEditorForm form(ChooseMidiService().Service, nullptr, {QStringLiteral("corvanel")});
    form.show();
    if (!ServeUntil(synth, 2))
        throw std::runtime_error("the editor did not connect");
    const TFigures anchor = Trips(keyboard, synth, Unmapped, Unmapped, count);
    const TFigures mapped = Trips(keyboard, synth, Mapped, RegistrationController, count);
    std::printf("period %.0f us; %d messages each\n", PeriodMicroseconds, count);
    std::printf("thru, unmapped (anchor): median %.0f us, p99 %.0f us, %d lost\n", anchor.Median,
                anchor.P99, anchor.Lost);
    std::printf("learned controller:      median %.0f us, p99 %.0f us, %d lost\n", mapped.Median,
                mapped.P99, mapped.Lost);
    // The unmapped message goes from the thru input's ring to the output's and leaves in the
    // cycle after the one it arrived in, one period later. The learned one, applied on the window
    // thread, is within that period when it leaves in the same cycle: its trip is then less than
    // half a period longer.
    const double addedMedian = (mapped.Median - anchor.Median) / PeriodMicroseconds;
    const double addedP99 = (mapped.P99 - anchor.P99) / PeriodMicroseconds;
    std::printf("added by the window: median %.2f, p99 %.2f periods (goal: the same cycle, "
                "below 0.5)\n",
                addedMedian, addedP99);
    const bool swept = Sweep(keyboard, synth, form);
    const bool within = addedMedian < 0.5 && addedP99 < 0.5 && anchor.Lost == 0 && mapped.Lost == 0;
    std::printf("%s\n", within && swept ? "OK" : "GOAL MISSED");
    return within && swept ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int count = argc > 1 ? std::max(10, std::atoi(argv[1])) : 10000;
    try {
        JackServer server({.Name = "corvanel-controllers-bench",
                           .SampleRate = SampleRate,
                           .PeriodFrames = PeriodFrames});
        server.MakeDefault();
        return Measure(count);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "controllers_bench: %s\n", error.what());
        return 2;
    }
}
