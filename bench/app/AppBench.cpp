// The editor window measured against its anchors, each in the same run: start-up to the first
// painted window (without MIDI, with a JACK server, and with a stored device that a synthesizer
// peer on that server answers) and peak memory against a bare Qt window with as many child
// widgets, CPU time over 10 s of idling against the same bare window, the wake-ups per JACK
// period of the editor idling with its stored devices against a bare JACK client's, incoming
// control changes against 50 times what a MIDI cable carries and the hand-off of one control
// change against its time on the cable. Prints each figure beside its anchor and fails when one
// misses its target.
//
//   app_bench window editor BANK IDLE_SECONDS
//   app_bench window bare CHILDREN IDLE_SECONDS
//   app_bench incoming
//   app_bench store-devices INPUT OUTPUT   (into the settings of its XDG_CONFIG_HOME)
//   app_bench bare-jack FROM TO IDLE_SECONDS

#include "AppRuns.h"
#include "model/XSynthesizer.h"
#include "support/SynthPeer.h"
#include "util/XRegistry.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace {

using Steady = std::chrono::steady_clock;

// Starts vary by a few milliseconds with the machine's load, against a difference of a few
// milliseconds between the two windows: the medians of this many starts hold still.
constexpr int StartRuns = 21;
constexpr int JackStartRuns = 21;
constexpr double JackStartBound = 20.0;
constexpr int IdleSeconds = 10;
constexpr double StartBound = 1.2;
constexpr double MemoryBound = 1.5;
// Wake-ups a JACK period that the editor may take beyond a bare JACK client's: 37 in 10 s.
constexpr double WakeUpSlack = 0.02;
// 31,250 baud at ten bits a byte and three bytes a control change.
constexpr double CableRate = 31250.0 / 10.0 / 3.0;
constexpr double RateFactor = 50.0;

// What one child reported: its "name value..." lines, and when "painted" arrived.
struct TReport {
    std::map<QString, QStringList> Lines;
    double PaintedMilliseconds = 0;

    double Number(const QString& name, int index = 0) const {
        const auto found = Lines.find(name);
        if (found == Lines.end() || found->second.size() <= index)
            throw std::runtime_error("the child did not report " + name.toStdString());
        return found->second[index].toDouble();
    }
};

class Child {
public:
    Child(const QStringList& arguments, const QProcessEnvironment& environment) {
        Process.setProcessEnvironment(environment);
        Process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        Started = Steady::now();
        Process.start(QCoreApplication::applicationFilePath(), arguments);
    }

    TReport Finish() {
        TReport report;
        QByteArray pending;
        while (Process.state() != QProcess::NotRunning || Process.bytesAvailable() > 0) {
            if (!Process.canReadLine() && !Process.waitForReadyRead(60'000) &&
                Process.state() != QProcess::NotRunning)
                throw std::runtime_error("a child does not answer");
            while (Process.canReadLine()) {
                const QStringList words =
                    QString::fromUtf8(Process.readLine()).trimmed().split(QLatin1Char(' '));
                if (words[0] == QStringLiteral("painted"))
                    report.PaintedMilliseconds =
                        std::chrono::duration<double, std::milli>(Steady::now() - Started).count();
                report.Lines[words[0]] = words.mid(1);
            }
            if (Process.state() == QProcess::NotRunning && !Process.canReadLine())
                break;
        }
        Process.waitForFinished(60'000);
        if (Process.exitStatus() != QProcess::NormalExit || Process.exitCode() != 0)
            throw std::runtime_error("a child failed");
        return report;
    }

private:
    QProcess Process;
    Steady::time_point Started;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool Row(const char* figure, double measured, const char* unit, const char* anchor,
         double anchorValue, const char* target, bool met) {
    std::printf("%-34s %10.1f %-5s %-22s %10.1f %-5s %-14s %s\n", figure, measured, unit, anchor,
                anchorValue, unit, target, met ? "ok" : "MISSED");
    return met;
}

// MIDI Input and MIDI Output stored by name, as a user who picked them before has them.
int StoreDevices(int argc, char** argv, const QString& input, const QString& output) {
    QCoreApplication application(argc, argv);
    XRegistry registry;
    registry.OpenKey(QStringLiteral("\\Software\\Quillvane\\Corvanel"));
    registry.WriteGroupString(QStringLiteral("MIDI"), QStringLiteral("Input"), input);
    registry.WriteGroupString(QStringLiteral("MIDI"), QStringLiteral("Output"), output);
    return 0;
}

struct TJackFigures {
    double DeviceStart = 0;
    double BareStart = 0;
    // Over the idle seconds, each with its CPU time in milliseconds.
    double WakeUps = 0;
    double BareWakeUps = 0;
    double Periods = 0;
    double WakeUpsPerPeriod = 0;
    double BareWakeUpsPerPeriod = 0;
    double IdleCpu = 0;
    double BareIdleCpu = 0;
};

// The editor with its stored devices and a bare JACK client connected to the same peer, idle at
// the same time, under the same load.
void JackIdle(const QStringList& editor, const QProcessEnvironment& withDevices,
              const QProcessEnvironment& withJack, const SynthPeer& peer, TJackFigures& figures) {
    Child editorIdle(editor + QStringList{QString::number(IdleSeconds)}, withDevices);
    Child bareIdle({QStringLiteral("bare-jack"), QString::fromStdString(peer.OutputName()),
                    QString::fromStdString(peer.InputName()), QString::number(IdleSeconds)},
                   withJack);
    const TReport editorIdled = editorIdle.Finish();
    const TReport bareIdled = bareIdle.Finish();
    const double periods =
        IdleSeconds * bareIdled.Number("period", 1) / bareIdled.Number("period", 0);
    figures.WakeUps = editorIdled.Number("idle", 2);
    figures.BareWakeUps = bareIdled.Number("idle", 2);
    figures.Periods = periods;
    figures.WakeUpsPerPeriod = figures.WakeUps / periods;
    figures.BareWakeUpsPerPeriod = figures.BareWakeUps / periods;
    figures.IdleCpu = editorIdled.Number("idle") / 1000.0;
    figures.BareIdleCpu = bareIdled.Number("idle") / 1000.0;
}

// The editor started with a stored input and output, both a synthesizer peer's on the JACK
// server, alternated with the bare window: the medians of the two start-ups; then its idling
// beside a bare JACK client.
TJackFigures StoredDeviceRuns(const QStringList& editor, const QStringList& bare,
                              const QProcessEnvironment& withJack, const QString& settingsFolder) {
    const SynthPeer peer("Bench Synth");
    QProcessEnvironment withDevices = withJack;
    withDevices.insert(QStringLiteral("XDG_CONFIG_HOME"), settingsFolder);
    Child(QStringList{QStringLiteral("store-devices"), QString::fromStdString(peer.OutputName()),
                      QString::fromStdString(peer.InputName())},
          withDevices)
        .Finish();
    std::vector<double> deviceStart, bareStart;
    for (int attempt = 0; attempt < JackStartRuns; ++attempt) {
        deviceStart.push_back(Child(editor + QStringList{QStringLiteral("0")}, withDevices)
                                  .Finish()
                                  .PaintedMilliseconds);
        bareStart.push_back(
            Child(bare + QStringList{QStringLiteral("0")}, withJack).Finish().PaintedMilliseconds);
    }
    TJackFigures figures;
    figures.DeviceStart = Median(deviceStart);
    figures.BareStart = Median(bareStart);
    JackIdle(editor, withDevices, withJack, peer, figures);
    return figures;
}

int Compare(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QTemporaryDir scratch;
    // A runtime folder of their own (made private, as Qt wants it), so the children stay quiet.
    QTemporaryDir runtime;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("CORVANEL_MIDI_API"), QStringLiteral("none"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       scratch.filePath(QStringLiteral("config")));
    XSynthesizer bank;
    bank.PatchFile = scratch.filePath(QStringLiteral("bench.cvb"));
    bank.SaveBank();

    const auto run = [&](const QStringList& arguments) {
        return Child(arguments, environment).Finish();
    };
    const QStringList editor{QStringLiteral("window"), QStringLiteral("editor"), bank.PatchFile};
    const int widgets = int(run(editor + QStringList{QStringLiteral("0")}).Number("widgets"));
    const QStringList bare{QStringLiteral("window"), QStringLiteral("bare"),
                           QString::number(widgets)};

    // Interleaved, so that a passing load on the machine falls on both alike.
    std::vector<double> editorStart, bareStart, editorCpu, bareCpu, editorMemory, bareMemory;
    for (int attempt = 0; attempt < StartRuns; ++attempt) {
        const TReport editorRun = run(editor + QStringList{QStringLiteral("0")});
        const TReport bareRun = run(bare + QStringList{QStringLiteral("0")});
        editorStart.push_back(editorRun.PaintedMilliseconds);
        bareStart.push_back(bareRun.PaintedMilliseconds);
        editorCpu.push_back(editorRun.Number("painted-cpu") / 1000.0);
        bareCpu.push_back(bareRun.Number("painted-cpu") / 1000.0);
        editorMemory.push_back(editorRun.Number("peak-rss") / 1048576.0);
        bareMemory.push_back(bareRun.Number("peak-rss") / 1048576.0);
    }
    // Both idle at the same time, under the same load.
    Child editorIdle(editor + QStringList{QString::number(IdleSeconds)}, environment);
    Child bareIdle(bare + QStringList{QString::number(IdleSeconds)}, environment);
    const TReport editorIdled = editorIdle.Finish();
    const TReport bareIdled = bareIdle.Finish();
    const TReport incoming = run({QStringLiteral("incoming")});

    // The same editor with a JACK server running and no stored devices, alternated with the
    // runs without MIDI and with the bare window, when a server answers (bench/run-app.sh
    // starts one).
    // Settings of their own: the incoming run above stores an input device.
    std::vector<double> jackStart, noneStart, bareJackStart, jackRss, jackPss, noneRss, nonePss,
        jackReady;
    QProcessEnvironment withoutDevices = environment;
    withoutDevices.insert(QStringLiteral("XDG_CONFIG_HOME"),
                          scratch.filePath(QStringLiteral("without-devices")));
    QProcessEnvironment withJack = withoutDevices;
    withJack.insert(QStringLiteral("CORVANEL_MIDI_API"), QStringLiteral("jack"));
    const bool jack = qEnvironmentVariableIsSet("JACK_DEFAULT_SERVER");
    for (int attempt = 0; jack && attempt < JackStartRuns; ++attempt) {
        const TReport jackRun = Child(editor + QStringList{QStringLiteral("0")}, withJack).Finish();
        const TReport noneRun =
            Child(editor + QStringList{QStringLiteral("0")}, withoutDevices).Finish();
        const TReport bareRun = run(bare + QStringList{QStringLiteral("0")});
        jackStart.push_back(jackRun.PaintedMilliseconds);
        jackReady.push_back(jackRun.PaintedMilliseconds + jackRun.Number("midi-after-paint"));
        noneStart.push_back(noneRun.PaintedMilliseconds);
        bareJackStart.push_back(bareRun.PaintedMilliseconds);
        jackRss.push_back(jackRun.Number("memory", 0) / 1024.0);
        jackPss.push_back(jackRun.Number("memory", 1) / 1024.0);
        noneRss.push_back(noneRun.Number("memory", 0) / 1024.0);
        nonePss.push_back(noneRun.Number("memory", 1) / 1024.0);
    }

    std::printf("Editor window: %d child widgets; bare anchor: a Qt window with as many labels\n",
                widgets);
    std::printf("%-34s %16s %-22s %16s %-14s\n", "figure", "measured", "anchor", "", "target");
    bool met = true;
    const double start = Median(editorStart), bareStartTime = Median(bareStart);
    met &= Row("start-up to first paint (median)", start, "ms", "bare window", bareStartTime,
               "<= 1.2x", start <= StartBound * bareStartTime);
    // Unlike the start-up, which waits for a free core on a loaded machine, the CPU time that a
    // start takes holds still under load.
    Row("CPU time to first paint (median)", Median(editorCpu), "ms", "bare window", Median(bareCpu),
        "reported", true);
    const double memory = Median(editorMemory), bareMemoryPeak = Median(bareMemory);
    met &= Row("peak RSS after start-up (median)", memory, "MiB", "bare window", bareMemoryPeak,
               "<= 1.5x", memory <= MemoryBound * bareMemoryPeak);
    const double idleCpu = editorIdled.Number("idle") / 1000.0;
    const double bareIdleCpu = bareIdled.Number("idle") / 1000.0;
    // getrusage counts in scheduler ticks of a few milliseconds, so one tick either way is noise.
    met &= Row("CPU time over 10 s idle", idleCpu, "ms", "bare window", bareIdleCpu, "<= anchor",
               idleCpu <= bareIdleCpu + 4.0);
    const double switches = editorIdled.Number("idle", 2);
    const double bareSwitches = bareIdled.Number("idle", 2);
    met &= Row("wake-ups over 10 s idle", switches, "", "bare window", bareSwitches, "<= anchor+2",
               switches <= bareSwitches + 2);
    const double rate = incoming.Number("apply-rate");
    met &= Row("control changes applied", rate, "/s", "50 x cable rate", RateFactor * CableRate,
               ">= anchor", rate >= RateFactor * CableRate);
    // A control change takes 960 us on the cable; the window has applied one before the next
    // can arrive. Single messages to a waiting window measure the hand-off itself, since under
    // load one wake of the window thread applies everything queued.
    const double latency = incoming.Number("latency", 0);
    const double cableMicroseconds = 1e6 / CableRate;
    met &= Row("callback to repaint request (median)", latency, "us", "one CC on the cable",
               cableMicroseconds, "<= anchor", latency <= cableMicroseconds);
    std::printf("%-34s %10.1f %-5s (99th percentile; max %.1f us)\n", "callback to repaint request",
                incoming.Number("latency", 1), "us", incoming.Number("latency", 2));
    if (!jack) {
        std::printf("(no JACK server: the start-up and memory with JACK are not measured)\n");
        return met ? 0 : 1;
    }
    const double jackTime = Median(jackStart), noneTime = Median(noneStart);
    const double difference = jackTime - noneTime;
    std::printf("With a JACK server running and no stored devices:\n");
    met &= Row("start-up with JACK (median)", jackTime, "ms", "CORVANEL_MIDI_API=none", noneTime,
               "<= +20 ms", difference <= JackStartBound);
    std::printf("%-34s %10.1f %-5s\n", "  difference", difference, "ms");
    Row("start-up with JACK (median)", jackTime, "ms", "bare window", Median(bareJackStart),
        "reported", true);
    const TJackFigures devices = StoredDeviceRuns(
        editor, bare, withJack, scratch.filePath(QStringLiteral("stored-devices")));
    met &= Row("start-up, stored device (median)", devices.DeviceStart, "ms", "bare window",
               devices.BareStart, "<= 1.2x", devices.DeviceStart <= StartBound * devices.BareStart);
    // A JACK client wakes once a period (187.5 times a second at 256 frames and 48 kHz); the
    // wake-ups are voluntary switches, so that a loaded machine's preemptions stay out.
    met &= Row("wake-ups per JACK period, idle", devices.WakeUpsPerPeriod, "", "bare JACK client",
               devices.BareWakeUpsPerPeriod, "<= anchor+0.02",
               devices.WakeUpsPerPeriod <= devices.BareWakeUpsPerPeriod + WakeUpSlack);
    std::printf("%-34s %10.0f %-5s %-22s %10.0f       (%.0f periods: %.3f and %.3f a period)\n",
                "  wake-ups in 10 s", devices.WakeUps, "", "bare JACK client", devices.BareWakeUps,
                devices.Periods, devices.WakeUpsPerPeriod, devices.BareWakeUpsPerPeriod);
    Row("CPU time over 10 s idle, JACK", devices.IdleCpu, "ms", "bare JACK client",
        devices.BareIdleCpu, "reported", true);
    Row("MIDI service ready (median)", Median(jackReady), "ms", "first paint", jackTime, "reported",
        true);
    Row("resident size with JACK (median)", Median(jackRss), "MiB", "without MIDI", Median(noneRss),
        "reported", true);
    Row("proportional size with JACK", Median(jackPss), "MiB", "without MIDI", Median(nonePss),
        "reported", true);
    return met ? 0 : 1;
}

} // namespace

int main(int Argc, char** Argv) {
    try {
        const std::vector<std::string> arguments(Argv + 1, Argv + Argc);
        if (arguments.size() == 4 && arguments[0] == "window") {
            const bool editor = arguments[1] == "editor";
            return RunWindow(Argc, Argv, editor, editor ? 0 : std::stoi(arguments[2]),
                             std::stoi(arguments[3]),
                             editor ? QString::fromStdString(arguments[2]) : QString());
        }
        if (arguments.size() == 1 && arguments[0] == "incoming")
            return RunIncoming(Argc, Argv);
        if (arguments.size() == 4 && arguments[0] == "bare-jack")
            return RunBareJack(arguments[1], arguments[2], std::stoi(arguments[3]));
        if (arguments.size() == 3 && arguments[0] == "store-devices")
            return StoreDevices(Argc, Argv, QString::fromStdString(arguments[1]),
                                QString::fromStdString(arguments[2]));
        return Compare(Argc, Argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "app_bench: %s\n", error.what());
        return 2;
    }
}
