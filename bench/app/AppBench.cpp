// The editor window measured against its anchors, each in the same run: start-up to the first
// painted window and peak memory against a bare Qt window with as many child widgets, CPU time
// over 10 s of idling against the same bare window, and incoming control changes against 50
// times what a MIDI cable carries and the hand-off of one control change against its time on the
// cable. Prints each figure beside its anchor and fails when one misses
// its target.
//
//   app_bench                      runs everything below in child processes and compares
//   app_bench window editor BANK IDLE_SECONDS
//   app_bench window bare CHILDREN IDLE_SECONDS
//   app_bench incoming

#include "AppRuns.h"
#include "editor/model/XSynthesizer.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <vector>

namespace {

using Steady = std::chrono::steady_clock;

constexpr int StartRuns = 9;
constexpr int IdleSeconds = 10;
constexpr double StartBound = 1.5;
constexpr double MemoryBound = 1.5;
// 31,250 baud at ten bits a byte and three bytes a control change.
constexpr double CableRate = 31250.0 / 10.0 / 3.0;
constexpr double RateFactor = 50.0;

// What one child reported: its "name value..." lines, and when "painted" arrived.
struct TReport {
    std::map<QString, QStringList> Lines;
    double PaintedMilliseconds = 0;

    double Number(const QString& Name, int Index = 0) const {
        const auto Found = Lines.find(Name);
        if (Found == Lines.end() || Found->second.size() <= Index)
            throw std::runtime_error("the child did not report " + Name.toStdString());
        return Found->second[Index].toDouble();
    }
};

class Child {
public:
    Child(const QStringList& Arguments, const QProcessEnvironment& Environment) {
        Process.setProcessEnvironment(Environment);
        Process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        Started = Steady::now();
        Process.start(QCoreApplication::applicationFilePath(), Arguments);
    }

    TReport Finish() {
        TReport Report;
        QByteArray Pending;
        while (Process.state() != QProcess::NotRunning || Process.bytesAvailable() > 0) {
            if (!Process.canReadLine() && !Process.waitForReadyRead(60'000) &&
                Process.state() != QProcess::NotRunning)
                throw std::runtime_error("a child does not answer");
            while (Process.canReadLine()) {
                const QStringList Words =
                    QString::fromUtf8(Process.readLine()).trimmed().split(QLatin1Char(' '));
                if (Words[0] == QStringLiteral("painted"))
                    Report.PaintedMilliseconds =
                        std::chrono::duration<double, std::milli>(Steady::now() - Started).count();
                Report.Lines[Words[0]] = Words.mid(1);
            }
            if (Process.state() == QProcess::NotRunning && !Process.canReadLine())
                break;
        }
        Process.waitForFinished(60'000);
        if (Process.exitStatus() != QProcess::NormalExit || Process.exitCode() != 0)
            throw std::runtime_error("a child failed");
        return Report;
    }

private:
    QProcess Process;
    Steady::time_point Started;
};

double Median(std::vector<double> Values) {
    std::sort(Values.begin(), Values.end());
    return Values[Values.size() / 2];
}

bool Row(const char* Figure, double Measured, const char* Unit, const char* Anchor,
         double AnchorValue, const char* Target, bool Met) {
    std::printf("%-34s %10.1f %-5s %-22s %10.1f %-5s %-14s %s\n", Figure, Measured, Unit, Anchor,
                AnchorValue, Unit, Target, Met ? "ok" : "MISSED");
    return Met;
}

int Compare(int Argc, char** Argv) {
    QCoreApplication Application(Argc, Argv);
    QTemporaryDir Scratch;
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    Environment.insert(QStringLiteral("CORVANEL_MIDI_API"), QStringLiteral("none"));
    Environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       Scratch.filePath(QStringLiteral("config")));
    XSynthesizer Bank;
    Bank.PatchFile = Scratch.filePath(QStringLiteral("bench.cvb"));
    Bank.SaveBank();

    const auto Run = [&](const QStringList& Arguments) {
        return Child(Arguments, Environment).Finish();
    };
    const QStringList Editor{QStringLiteral("window"), QStringLiteral("editor"), Bank.PatchFile};
    const int Widgets = int(Run(Editor + QStringList{QStringLiteral("0")}).Number("widgets"));
    const QStringList Bare{QStringLiteral("window"), QStringLiteral("bare"),
                           QString::number(Widgets)};

    // Interleaved, so that a passing load on the machine falls on both alike.
    std::vector<double> EditorStart, BareStart, EditorMemory, BareMemory;
    for (int Attempt = 0; Attempt < StartRuns; ++Attempt) {
        const TReport EditorRun = Run(Editor + QStringList{QStringLiteral("0")});
        const TReport BareRun = Run(Bare + QStringList{QStringLiteral("0")});
        EditorStart.push_back(EditorRun.PaintedMilliseconds);
        BareStart.push_back(BareRun.PaintedMilliseconds);
        EditorMemory.push_back(EditorRun.Number("peak-rss") / 1048576.0);
        BareMemory.push_back(BareRun.Number("peak-rss") / 1048576.0);
    }
    // Both idle at the same time, under the same load.
    Child EditorIdle(Editor + QStringList{QString::number(IdleSeconds)}, Environment);
    Child BareIdle(Bare + QStringList{QString::number(IdleSeconds)}, Environment);
    const TReport EditorIdled = EditorIdle.Finish();
    const TReport BareIdled = BareIdle.Finish();
    const TReport Incoming = Run({QStringLiteral("incoming")});

    std::printf("Editor window: %d child widgets; bare anchor: a Qt window with as many labels\n",
                Widgets);
    std::printf("%-34s %16s %-22s %16s %-14s\n", "figure", "measured", "anchor", "", "target");
    bool Met = true;
    const double Start = Median(EditorStart), BareStartTime = Median(BareStart);
    Met &= Row("start-up to first paint (median)", Start, "ms", "bare window", BareStartTime,
               "<= 1.5x", Start <= StartBound * BareStartTime);
    const double Memory = Median(EditorMemory), BareMemoryPeak = Median(BareMemory);
    Met &= Row("peak RSS after start-up (median)", Memory, "MiB", "bare window", BareMemoryPeak,
               "<= 1.5x", Memory <= MemoryBound * BareMemoryPeak);
    const double IdleCpu = EditorIdled.Number("idle") / 1000.0;
    const double BareIdleCpu = BareIdled.Number("idle") / 1000.0;
    // getrusage counts in scheduler ticks of a few milliseconds, so one tick either way is noise.
    Met &= Row("CPU time over 10 s idle", IdleCpu, "ms", "bare window", BareIdleCpu, "<= anchor",
               IdleCpu <= BareIdleCpu + 4.0);
    const double Switches = EditorIdled.Number("idle", 1);
    const double BareSwitches = BareIdled.Number("idle", 1);
    Met &= Row("wake-ups over 10 s idle", Switches, "", "bare window", BareSwitches, "<= anchor+2",
               Switches <= BareSwitches + 2);
    const double Rate = Incoming.Number("apply-rate");
    Met &= Row("control changes applied", Rate, "/s", "50 x cable rate", RateFactor * CableRate,
               ">= anchor", Rate >= RateFactor * CableRate);
    // A control change takes 960 us on the cable; the window has applied one before the next
    // can arrive. Single messages to a waiting window measure the hand-off itself, since under
    // load one wake of the window thread applies everything queued.
    const double Latency = Incoming.Number("latency", 0);
    const double CableMicroseconds = 1e6 / CableRate;
    Met &= Row("callback to repaint request (median)", Latency, "us", "one CC on the cable",
               CableMicroseconds, "<= anchor", Latency <= CableMicroseconds);
    std::printf("%-34s %10.1f %-5s (99th percentile; max %.1f us)\n", "callback to repaint request",
                Incoming.Number("latency", 1), "us", Incoming.Number("latency", 2));
    return Met ? 0 : 1;
}

} // namespace

int main(int Argc, char** Argv) {
    try {
        const std::vector<std::string> Arguments(Argv + 1, Argv + Argc);
        if (Arguments.size() == 4 && Arguments[0] == "window") {
            const bool Editor = Arguments[1] == "editor";
            return RunWindow(Argc, Argv, Editor, Editor ? 0 : std::stoi(Arguments[2]),
                             std::stoi(Arguments[3]),
                             Editor ? QString::fromStdString(Arguments[2]) : QString());
        }
        if (Arguments.size() == 1 && Arguments[0] == "incoming")
            return RunIncoming(Argc, Argv);
        return Compare(Argc, Argv);
    } catch (const std::exception& Error) {
        std::fprintf(stderr, "app_bench: %s\n", Error.what());
        return 2;
    }
}
