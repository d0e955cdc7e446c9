// Times a bank receive and a bank send of the real editor window against a peer that answers at
// once, and checks that the program adds next to nothing to the pacing of SysExDelay: each may
// take at most 1.1 times its waits, plus the time the peer spent on its replies.

#include "editor/TEditorForm.h"
#include "editor/XEditorMidi.h"
#include "model/SoundDump.h"
#include "model/XSynthesizer.h"
#include "support/InProcessMidiService.h"
#include "support/ScriptedModal.h"
#include "util/Clock.h"

#include <QApplication>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>

namespace {

constexpr int SysExDelay = 20;
constexpr double PacingBound = 1.1;
using Steady = std::chrono::steady_clock;

double Milliseconds(Steady::duration span) {
    return std::chrono::duration<double, std::milli>(span).count();
}

// The system clock, counting the waits of SysExDelay.
class CountingClock : public SystemClock {
public:
    void Sleep(int span) override {
        if (span == SysExDelay)
            ++Waits;
        SystemClock::Sleep(span);
    }
    std::atomic<int> Waits = 0;
};

// An output that hands every sound request to Answer as soon as it has gone out.
class AnsweringOutput : public MidiOutputConnection {
public:
    AnsweringOutput(std::unique_ptr<MidiOutputConnection> inner,
                    std::function<void(int number)> answer)
        : Inner(std::move(inner)), Answer(std::move(answer)) {}

    void SendShort(std::uint32_t message) override { Inner->SendShort(message); }
    void SendLong(std::span<const std::uint8_t> bytes) override {
        Inner->SendLong(bytes);
        if (bytes.size() == RequestSize && bytes[4] == 0x00)
            Answer(bytes[DumpNumberOffset]);
    }
    void Close() override { Inner->Close(); }

private:
    std::unique_ptr<MidiOutputConnection> Inner;
    std::function<void(int number)> Answer;
};

// The in-process service with a synthesizer on device 0 that answers each request at once.
class AnsweringService : public MidiService {
public:
    AnsweringService() { Inner->SetDevices({"Synth"}, {"Synth"}); }

    int InputCount() override { return Inner->InputCount(); }
    std::string InputName(int device) override { return Inner->InputName(device); }
    int OutputCount() override { return Inner->OutputCount(); }
    std::string OutputName(int device) override { return Inner->OutputName(device); }
    std::unique_ptr<MidiInputConnection> OpenInput(int device, MidiInputHandler handler) override {
        return Inner->OpenInput(device, std::move(handler));
    }
    std::unique_ptr<MidiOutputConnection> OpenOutput(int device) override {
        return std::make_unique<AnsweringOutput>(Inner->OpenOutput(device),
                                                 [this](int number) { Answer(number); });
    }

    // Time spent from each request until its answer had been handed to the editor's input.
    Steady::duration ReplyTime{};

private:
    void Answer(int number) {
        XPatch memory;
        ResetPatch(memory, number % PatchCount);
        const Steady::time_point start = Steady::now();
        Inner->Inject(0, BuildDump(memory, number, 0));
        Inner->WaitUntilDelivered();
        ReplyTime += Steady::now() - start;
    }

    std::shared_ptr<InProcessMidiService> Inner = std::make_shared<InProcessMidiService>();
};

// Runs Transfer and prints its time beside its waits; answers whether it kept the bound.
bool Measure(const char* name, CountingClock& counting, AnsweringService& service,
             const std::function<void()>& transfer) {
    counting.Waits = 0;
    service.ReplyTime = {};
    const Steady::time_point start = Steady::now();
    transfer();
    const double elapsed = Milliseconds(Steady::now() - start);
    const double paced = counting.Waits * double(SysExDelay);
    const double replies = Milliseconds(service.ReplyTime);
    const double bound = PacingBound * paced + replies;
    const bool kept = elapsed <= bound;
    std::printf("%-12s %8.1f ms   waits %2d x %d ms = %6.1f ms   replies %6.2f ms   bound %7.1f ms"
                "   %s\n",
                name, elapsed, counting.Waits.load(), SysExDelay, paced, replies, bound,
                kept ? "ok" : "TOO SLOW");
    return kept;
}

} // namespace

int main(int Argc, char** Argv) {
    QApplication application(Argc, Argv);
    ScriptedModal dialogs;
    auto service = std::make_shared<AnsweringService>();
    ScopedMidiService installedService(service);
    auto counting = std::make_shared<CountingClock>();
    ScopedClock installedClock(counting);

    TEditorForm form;
    XSynthesizer& synthesizer = *form.Synthesizer;
    synthesizer.Input = 1;
    synthesizer.Output = 1;
    synthesizer.SysExDelay = SysExDelay;
    form.Midi().Choose(XDeviceSetting::Input, 1);
    form.Midi().Choose(XDeviceSetting::Output, 1);

    const bool receiveKept =
        Measure("Receive Bank", *counting, *service, [&] { form.ReceiveBank(); });
    const bool sendKept = Measure("Send Bank", *counting, *service, [&] { form.SendBank(); });
    return receiveKept && sendKept ? 0 : 1;
}
