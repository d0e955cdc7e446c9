#include "AppRuns.h"
#include "editor/TEditorForm.h"
#include "editor/XEditorMidi.h"
#include "support/ScriptedModal.h"
#include "interface/params/XParamSlider.h"
#include "support/InProcessMidiService.h"
#include "midi/TMidiInput.h"
#include "util/XRegistry.h"

#include <QApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using Steady = std::chrono::steady_clock;

constexpr int RateMessages = 200'000;
constexpr int LatencySamples = 2'000;
constexpr std::uint8_t ToneController = 76;

XParamSlider& Tone(TEditorForm& form) {
    for (IParam* param : form.Binders()) {
        auto* slider = dynamic_cast<XParamSlider*>(param);
        if (slider && slider->objectName() == QStringLiteral("Tone"))
            return *slider;
    }
    throw std::runtime_error("no Tone row");
}

std::int64_t Nanoseconds(Steady::time_point time) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
}

double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    return values[std::size_t(fraction * double(values.size() - 1))];
}

} // namespace

int RunIncoming(int argc, char** argv) {
    QApplication Application(argc, argv);
    auto service = std::make_shared<InProcessMidiService>();
    service->SetDevices({"Synth"}, {"Synth"});
    // Cancels the start-up dialog for a bank file.
    ScriptedModal dialogs;
    {
        XRegistry registry;
        registry.OpenKey(QStringLiteral("\\Software\\Quillvane\\Corvanel"));
        registry.WriteGroupString(QStringLiteral("MIDI"), QStringLiteral("Input"),
                                  QStringLiteral("Synth"));
    }
    TEditorForm form(service, nullptr, {QStringLiteral("corvanel")});
    form.show();

    // The moment the port's callback handed over the last control change, and what the window
    // thread has applied of them.
    std::atomic<std::int64_t> callbackAt = 0;
    std::atomic<int> Applied = 0;
    std::vector<double> latencies; // window thread only
    bool Measuring = false;        // window thread only
    TMidiInput& input = form.Midi().InputPort();
    input.Close();
    input.OnShortMessage = [&callbackAt, original = input.OnShortMessage](
                               std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
        callbackAt = Nanoseconds(Steady::now());
        original(status, data1, data2);
    };
    input.Open(0);
    // What arrives while the input settles after its open is dropped.
    while (!input.Active())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The knob has requested its repaint when the binder's OnWrite runs.
    XParamSlider& knob = Tone(form);
    knob.OnWrite = [&, original = knob.OnWrite](XParamSlider& binder) {
        if (Measuring)
            latencies.push_back(double(Nanoseconds(Steady::now()) - callbackAt) / 1000.0);
        ++Applied;
        if (original)
            original(binder);
    };

    // The rate: the queue is filled while the window thread waits, then drained by it alone.
    std::vector<std::uint8_t> burst;
    for (int index = 0; index < RateMessages; ++index)
        burst.insert(burst.end(), {0xB0, ToneController, std::uint8_t(index % 128)});
    service->Inject(0, burst);
    service->WaitUntilDelivered();
    const Steady::time_point rateStart = Steady::now();
    while (Applied < RateMessages)
        QCoreApplication::processEvents();
    const double seconds = std::chrono::duration<double>(Steady::now() - rateStart).count();
    std::printf("apply-rate %.0f\n", RateMessages / seconds);

    // The latency: one control change at a time, each while the window thread idles in its loop.
    Measuring = true;
    std::thread feeder([&] {
        for (int sample = 0; sample < LatencySamples; ++sample) {
            const int before = Applied;
            service->Inject(0, {0xB0, ToneController, std::uint8_t(sample % 128)});
            while (Applied == before)
                std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        QMetaObject::invokeMethod(&Application, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    QApplication::exec();
    feeder.join();
    std::printf("latency %.1f %.1f %.1f\n", Percentile(latencies, 0.5), Percentile(latencies, 0.99),
                Percentile(latencies, 1.0));
    input.Close();
    return 0;
}
