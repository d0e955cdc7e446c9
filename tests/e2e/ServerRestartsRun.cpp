// The JACK server stopped (SIGTERM) and killed (SIGKILL) under the running editor, again and
// again, with gaps of 0, 0.2, 1 and 3 seconds before it comes back; the emulator is the peer.
// Each time the editor must tell the loss once (one error box), and once the server and the
// peer are back, a slot click must reach the peer within a second. A step that does not finish
// in ten seconds counts as a freeze: the editor's threads are printed (gdb) and the run fails.
//
//     server-restarts [COUNT]        (500 by default; bench/run-restarts.sh runs it)
#include "EditorProcess.h"
#include "EmulatorProcess.h"
#include "StoredDevices.h"
#include "TestBanks.h"
#include "VirtualDisplay.h"
#include "model/XPatch.h"
#include "support/JackServer.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <csignal>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const QString ErrorBox = QStringLiteral("^Error");
constexpr std::array<int, 4> GapMilliseconds = {0, 200, 1000, 3000};

// A server of the bench's own, so that the tests that run meanwhile are not kept waiting.
JackServer::Options BenchServer() {
    JackServer::Options options;
    options.Name = "corvanel-restarts";
    options.TakeTurns = false;
    return options;
}

double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

class RestartRun {
public:
    RestartRun() : Server(BenchServer()), Editor(Display) {
        StoreDevices(EmulatorProcess::OutputPort, EmulatorProcess::InputPort);
        const QString bank = Folder.filePath(QStringLiteral("bank.cvb"));
        WriteBank(bank, VariedBank(1));
        Server.MakeDefault();
        Emulator.Start({});
        Editor.Start({bank});
        if (!Emulator.WaitForLine(QStringLiteral("program A1 loaded into Edit Buffer"), 0, 30s))
            Freeze("the editor's start-up traffic does not arrive");
    }

    void Restart(int round) {
        const bool killed = round % 2 == 1;
        const int gap = GapMilliseconds[std::size_t(round / 2) % GapMilliseconds.size()];
        const auto ended = Clock::now();
        killed ? Server.Kill() : Server.Stop();
        // The peer's clients of the ended server go before one of the same name comes back.
        Emulator.Stop();
        QThread::msleep(ulong(std::max(0.0, gap - Milliseconds(Clock::now() - ended))));
        Server.Restart();
        ExpectToldOnce();
        Emulator.Start({});
        Latencies.push_back(FirstClickReaches(round % PatchCount));
        if (!Display.FindWindows(ErrorBox).isEmpty())
            Fail("the loss is told again after the return");
    }

    void Report(int rounds) {
        std::sort(Latencies.begin(), Latencies.end());
        const auto late = std::count_if(Latencies.begin(), Latencies.end(),
                                        [](double latency) { return latency > 1000.0; });
        std::printf("%d restarts (SIGTERM and SIGKILL, gaps 0/0.2/1/3 s): no freeze, the loss "
                    "told once each time\n",
                    rounds);
        std::printf("first slot click after the return: median %.0f ms, 95th %.0f ms, "
                    "max %.0f ms, %ld over 1 s\n",
                    Latencies[Latencies.size() / 2],
                    Latencies[std::min(Latencies.size() - 1, Latencies.size() * 95 / 100)],
                    Latencies.back(), long(late));
        if (late > 0)
            std::exit(1);
    }

private:
    void ExpectToldOnce() {
        const QString box = Editor.WaitForWindow(ErrorBox, 10s);
        if (box.isEmpty())
            Freeze("the loss is not told");
        QThread::msleep(300);
        if (Display.FindWindows(ErrorBox).size() != 1)
            Fail("the loss is told more than once");
        Editor.Key(box, QStringLiteral("Return"));
        if (!Editor.WaitUntilGone(ErrorBox, 10s))
            Freeze("the error box does not close");
    }

    // Clicks Slot until the peer reports its program change; the time from the peer's return.
    double FirstClickReaches(int slot) {
        const auto back = Clock::now();
        const qsizetype from = Emulator.Mark();
        const QString line = QStringLiteral("program %1 loaded into Edit Buffer").arg(SlotName(slot));
        while (Clock::now() - back < 10s) {
            Editor.Click(EditorProcess::SlotCentre(slot));
            if (Emulator.WaitForLine(line, from, 100ms))
                return Milliseconds(Clock::now() - back);
        }
        Freeze("no slot click reaches the peer");
    }

    [[noreturn]] void Freeze(const char* what) {
        std::printf("FREEZE: %s; the editor's threads:\n", what);
        std::fflush(stdout);
        QProcess::execute(QStringLiteral("gdb"),
                          {QStringLiteral("-p"), QString::number(Editor.ProcessId()),
                           QStringLiteral("-batch"), QStringLiteral("-ex"),
                           QStringLiteral("thread apply all bt")});
        std::exit(1);
    }

    [[noreturn]] void Fail(const char* what) {
        std::printf("FAILED: %s\n", what);
        std::exit(1);
    }

    QTemporaryDir Folder;
    JackServer Server;
    VirtualDisplay Display;
    EmulatorProcess Emulator;
    EditorProcess Editor;
    std::vector<double> Latencies;
};

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir configHome;
    qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
    QCoreApplication application(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 500;
    RestartRun run;
    for (int round = 0; round < rounds; ++round) {
        run.Restart(round);
        if ((round + 1) % 50 == 0) {
            std::printf("%d restarts\n", round + 1);
            std::fflush(stdout);
        }
    }
    run.Report(rounds);
    return 0;
}
