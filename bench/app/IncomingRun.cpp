#include "AppRuns.h"
#include "editor/TEditorForm.h"
#include "interface/ScriptedModal.h"
#include "interface/params/XParamSlider.h"
#include "midi/InProcessMidiService.h"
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

XParamSlider& Tone(TEditorForm& Form) {
    for (IParam* Param : Form.Binders) {
        auto* Slider = dynamic_cast<XParamSlider*>(Param);
        if (Slider && Slider->objectName() == QStringLiteral("Tone"))
            return *Slider;
    }
    throw std::runtime_error("no Tone row");
}

std::int64_t Nanoseconds(Steady::time_point Time) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Time.time_since_epoch()).count();
}

double Percentile(std::vector<double> Values, double Fraction) {
    std::sort(Values.begin(), Values.end());
    return Values[std::size_t(Fraction * double(Values.size() - 1))];
}

} // namespace

int RunIncoming(int Argc, char** Argv) {
    QApplication Application(Argc, Argv);
    auto Service = std::make_shared<InProcessMidiService>();
    ScopedMidiService Installed(Service);
    Service->SetDevices({"Synth"}, {"Synth"});
    // Cancels the start-up dialog for a bank file.
    ScriptedModal Dialogs;
    {
        XRegistry Registry;
        Registry.OpenKey(QStringLiteral("\\Software\\Quillvane\\Corvanel"));
        Registry.WriteGroupString(QStringLiteral("MIDI"), QStringLiteral("Input"),
                                  QStringLiteral("Synth"));
    }
    TEditorForm Form(nullptr, {QStringLiteral("corvanel")});
    Form.show();

    // The moment the port's callback handed over the last control change, and what the window
    // thread has applied of them.
    std::atomic<std::int64_t> CallbackAt = 0;
    std::atomic<int> Applied = 0;
    std::vector<double> Latencies; // window thread only
    bool Measuring = false;        // window thread only
    Form.MidiIn->Close();
    Form.MidiIn->OnShortMessage = [&CallbackAt, Original = Form.MidiIn->OnShortMessage](
                                      std::uint8_t Status, std::uint8_t Data1, std::uint8_t Data2) {
        CallbackAt = Nanoseconds(Steady::now());
        Original(Status, Data1, Data2);
    };
    Form.MidiIn->Open(0);
    // The knob has requested its repaint when the binder's OnWrite runs.
    XParamSlider& Knob = Tone(Form);
    Knob.OnWrite = [&, Original = Knob.OnWrite](XParamSlider& Binder) {
        if (Measuring)
            Latencies.push_back(double(Nanoseconds(Steady::now()) - CallbackAt) / 1000.0);
        ++Applied;
        if (Original)
            Original(Binder);
    };

    // The rate: the queue is filled while the window thread waits, then drained by it alone.
    std::vector<std::uint8_t> Burst;
    for (int Index = 0; Index < RateMessages; ++Index)
        Burst.insert(Burst.end(), {0xB0, ToneController, std::uint8_t(Index % 128)});
    Service->Inject(0, Burst);
    Service->WaitUntilDelivered();
    const Steady::time_point RateStart = Steady::now();
    while (Applied < RateMessages)
        QCoreApplication::processEvents();
    const double Seconds = std::chrono::duration<double>(Steady::now() - RateStart).count();
    std::printf("apply-rate %.0f\n", RateMessages / Seconds);

    // The latency: one control change at a time, each while the window thread idles in its loop.
    Measuring = true;
    std::thread Feeder([&] {
        for (int Sample = 0; Sample < LatencySamples; ++Sample) {
            const int Before = Applied;
            Service->Inject(0, {0xB0, ToneController, std::uint8_t(Sample % 128)});
            while (Applied == Before)
                std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        QMetaObject::invokeMethod(&Application, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    QApplication::exec();
    Feeder.join();
    std::printf("latency %.1f %.1f %.1f\n", Percentile(Latencies, 0.5), Percentile(Latencies, 0.99),
                Percentile(Latencies, 1.0));
    Form.MidiIn->Close();
    return 0;
}
