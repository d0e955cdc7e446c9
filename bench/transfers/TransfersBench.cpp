// Times a bank receive and a bank send of the real editor window against a peer that answers at
// once, and checks that the program adds next to nothing to the pacing of SysExDelay: each may
// take at most 1.1 times its waits, plus the time the peer spent on its replies.

#include "editor/TEditorForm.h"
#include "editor/model/SoundDump.h"
#include "editor/model/XSynthesizer.h"
#include "interface/ScriptedModal.h"
#include "midi/InProcessMidiService.h"
#include "midi/TMidiInput.h"
#include "midi/TMidiOutput.h"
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

double Milliseconds(Steady::duration Span) {
    return std::chrono::duration<double, std::milli>(Span).count();
}

// The system clock, counting the waits of SysExDelay.
class CountingClock : public SystemClock {
public:
    void Sleep(int Span) override {
        if (Span == SysExDelay)
            ++Waits;
        SystemClock::Sleep(Span);
    }
    std::atomic<int> Waits = 0;
};

// An output that hands every sound request to Answer as soon as it has gone out.
class AnsweringOutput : public MidiOutputConnection {
public:
    AnsweringOutput(std::unique_ptr<MidiOutputConnection> Inner,
                    std::function<void(int Number)> Answer)
        : Inner(std::move(Inner)), Answer(std::move(Answer)) {}

    void SendShort(std::uint32_t Message) override { Inner->SendShort(Message); }
    void SendLong(std::span<const std::uint8_t> Bytes) override {
        Inner->SendLong(Bytes);
        if (Bytes.size() == RequestSize && Bytes[4] == 0x00)
            Answer(Bytes[DumpNumberOffset]);
    }
    void Close() override { Inner->Close(); }

private:
    std::unique_ptr<MidiOutputConnection> Inner;
    std::function<void(int Number)> Answer;
};

// The in-process service with a synthesizer on device 0 that answers each request at once.
class AnsweringService : public MidiService {
public:
    AnsweringService() { Inner->SetDevices({"Synth"}, {"Synth"}); }

    int InputCount() override { return Inner->InputCount(); }
    std::string InputName(int Device) override { return Inner->InputName(Device); }
    int OutputCount() override { return Inner->OutputCount(); }
    std::string OutputName(int Device) override { return Inner->OutputName(Device); }
    std::unique_ptr<MidiInputConnection> OpenInput(int Device, MidiInputHandler Handler) override {
        return Inner->OpenInput(Device, std::move(Handler));
    }
    std::unique_ptr<MidiOutputConnection> OpenOutput(int Device) override {
        return std::make_unique<AnsweringOutput>(Inner->OpenOutput(Device),
                                                 [this](int Number) { Answer(Number); });
    }

    // Time spent from each request until its answer had been handed to the editor's input.
    Steady::duration ReplyTime{};

private:
    void Answer(int Number) {
        XPatch Memory;
        ResetPatch(Memory, Number % PatchCount);
        const Steady::time_point Start = Steady::now();
        Inner->Inject(0, BuildDump(Memory, Number, 0));
        Inner->WaitUntilDelivered();
        ReplyTime += Steady::now() - Start;
    }

    std::shared_ptr<InProcessMidiService> Inner = std::make_shared<InProcessMidiService>();
};

// Runs Transfer and prints its time beside its waits; answers whether it kept the bound.
bool Measure(const char* Name, CountingClock& Counting, AnsweringService& Service,
             const std::function<void()>& Transfer) {
    Counting.Waits = 0;
    Service.ReplyTime = {};
    const Steady::time_point Start = Steady::now();
    Transfer();
    const double Elapsed = Milliseconds(Steady::now() - Start);
    const double Paced = Counting.Waits * double(SysExDelay);
    const double Replies = Milliseconds(Service.ReplyTime);
    const double Bound = PacingBound * Paced + Replies;
    const bool Kept = Elapsed <= Bound;
    std::printf("%-12s %8.1f ms   waits %2d x %d ms = %6.1f ms   replies %6.2f ms   bound %7.1f ms"
                "   %s\n",
                Name, Elapsed, Counting.Waits.load(), SysExDelay, Paced, Replies, Bound,
                Kept ? "ok" : "TOO SLOW");
    return Kept;
}

} // namespace

int main(int Argc, char** Argv) {
    QApplication Application(Argc, Argv);
    ScriptedModal Dialogs;
    auto Service = std::make_shared<AnsweringService>();
    ScopedMidiService InstalledService(Service);
    auto Counting = std::make_shared<CountingClock>();
    ScopedClock InstalledClock(Counting);

    TEditorForm Form;
    XSynthesizer& Synthesizer = *Form.Synthesizer;
    Synthesizer.Input = 1;
    Synthesizer.Output = 1;
    Synthesizer.SysExDelay = SysExDelay;
    Form.MidiIn->Open(0);
    Form.MidiOut->Open(0);

    const bool ReceiveKept =
        Measure("Receive Bank", *Counting, *Service, [&] { Form.ReceiveBank(); });
    const bool SendKept = Measure("Send Bank", *Counting, *Service, [&] { Form.SendBank(); });
    return ReceiveKept && SendKept ? 0 : 1;
}
