// Times a bank receive and a bank send of the real editor window against a peer that answers at
// once, at a SysEx Delay of 100 and of 20 ms, beside the floor that the synthesizer itself sets:
// one SysEx delay and one dump's time on the cable (32 bytes at 31,250 baud, 10.24 ms) per slot.
// Each must take at most 1.1 times its floor.

#include "editor/TEditorForm.h"
#include "editor/XTransferController.h"
#include "editor/XEditorMidi.h"
#include "model/SoundDump.h"
#include "model/XSynthesizer.h"
#include "support/InProcessMidiService.h"
#include "support/ScriptedModal.h"

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace {

constexpr int SysExDelays[] = {100, 20};
constexpr double DumpWireMilliseconds = 10.24;
constexpr double PacingBound = 1.1;
using Steady = std::chrono::steady_clock;

double Milliseconds(Steady::duration span) {
    return std::chrono::duration<double, std::milli>(span).count();
}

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

// The in-process service with a synthesizer on device 0 that answers each request as a real one
// does: its dump arrives once it has crossed the cable.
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

private:
    void Answer(int number) {
        Replies.emplace_back([this, number] {
            XPatch memory;
            ResetPatch(memory, number % PatchCount);
            std::this_thread::sleep_for(std::chrono::microseconds(10240));
            Inner->Inject(0, BuildDump(memory, number, 0));
        });
    }

    std::shared_ptr<InProcessMidiService> Inner = std::make_shared<InProcessMidiService>();
    // Joined before the service goes.
    std::vector<std::jthread> Replies;
};

// Runs Transfer and prints its time beside its floor; answers whether it kept the bound.
bool Measure(const char* name, int delay, const std::function<void()>& transfer) {
    const Steady::time_point start = Steady::now();
    transfer();
    const double elapsed = Milliseconds(Steady::now() - start);
    const double floor = PatchCount * (delay + DumpWireMilliseconds);
    const bool kept = elapsed <= PacingBound * floor;
    std::printf("%-12s SysEx Delay %3d ms  %8.1f ms   floor %7.1f ms   %.3fx   %s\n", name, delay,
                elapsed, floor, elapsed / floor, kept ? "ok" : "TOO SLOW");
    return kept;
}

} // namespace

int main(int Argc, char** Argv) {
    QApplication application(Argc, Argv);
    ScriptedModal dialogs;
    auto service = std::make_shared<AnsweringService>();
    TEditorForm form(service);
    XSynthesizer& synthesizer = form.Synthesizer();
    synthesizer.Input = 1;
    synthesizer.Output = 1;
    form.Midi().Choose(XDeviceSetting::Input, 1);
    form.Midi().Choose(XDeviceSetting::Output, 1);

    bool kept = true;
    for (const int delay : SysExDelays) {
        synthesizer.SysExDelay = delay;
        kept = Measure("Receive Bank", delay, [&] { form.Transfers().ReceiveBank(); }) && kept;
        kept = Measure("Send Bank", delay, [&] { form.Transfers().SendBank(); }) && kept;
    }
    return kept ? 0 : 1;
}
