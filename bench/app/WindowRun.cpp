#include "AppRuns.h"
#include "ProcessFigures.h"
#include "calculator/OpenCalculator.h"
#include "editor/TEditorForm.h"
#include "interface/services/ErrorGuard.h"
#include "interface/services/FirstPaint.h"
#include "midi/MidiService.h"
#include "midi/MidiSystemChoice.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

// The anchor: a window of plain Qt widgets, each child a label with a short text, so that both
// windows load and use fonts when they first paint.
std::unique_ptr<QWidget> BareWindow(int childCount) {
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(QStringLiteral("Bare"));
    window->resize(820, 600);
    for (int index = 0; index < childCount; ++index) {
        auto* child = new QLabel(QString::number(index), window.get());
        child->setGeometry(2 + (index % 20) * 40, 2 + (index / 20) * 20, 38, 18);
    }
    return window;
}

} // namespace

int RunWindow(int argc, char** argv, bool editor, int childCount, int IdleSeconds,
              const QString& bankFile) {
    QCoreApplication::setApplicationName(QStringLiteral("Corvanel"));
    std::unique_ptr<QApplication> application;
    std::shared_ptr<MidiService> midiService;
    if (editor) {
        // As the program does: the MIDI service is made on a thread of its own.
        midiService = MakePendingMidiService();
        application = std::make_unique<TApplication>(argc, argv);
    } else {
        application = std::make_unique<QApplication>(argc, argv);
    }
    std::unique_ptr<QWidget> window;
    if (editor) {
        InstallCalculator();
        window = std::make_unique<TEditorForm>(midiService, nullptr,
                                               QStringList{QStringLiteral("corvanel"), bankFile});
    } else {
        window = BareWindow(childCount);
    }
    TUsage idleStart;
    const auto Idled = [&] {
        const TUsage end = Usage();
        std::printf("idle %ld %ld %ld\n", end.CpuMicroseconds - idleStart.CpuMicroseconds,
                    end.ContextSwitches - idleStart.ContextSwitches,
                    end.WakeUps - idleStart.WakeUps);
        QCoreApplication::quit();
    };
    AfterFirstPaint(*window, [&] {
        const TUsage paintedUsage = Usage();
        std::printf("painted\nwidgets %lld\npeak-rss %ld\npainted-cpu %ld\n",
                    static_cast<long long>(window->findChildren<QWidget*>().size()),
                    ProcessKilobytes("status", "VmHWM:") * 1024, paintedUsage.CpuMicroseconds);
        std::fflush(stdout);
        // The memory counts the MIDI service, which the editor may still be making: asking it
        // anything waits for it.
        const auto painted = std::chrono::steady_clock::now();
        if (editor)
            midiService->Watches();
        const std::chrono::duration<double, std::milli> waited =
            std::chrono::steady_clock::now() - painted;
        // Rss counts every page mapped, Pss divides shared pages (JACK's shared memory among
        // them) among the processes that map them.
        std::printf("memory %ld %ld\nmidi-after-paint %.3f\n",
                    ProcessKilobytes("smaps_rollup", "Rss:"),
                    ProcessKilobytes("smaps_rollup", "Pss:"), waited.count());
        std::fflush(stdout);
        if (IdleSeconds <= 0)
            return QCoreApplication::quit();
        // Whatever start-up left pending settles first; then the window is left alone.
        QTimer::singleShot(500, [&] {
            idleStart = Usage();
            QTimer::singleShot(IdleSeconds * 1000, Idled);
        });
    });
    window->show();
    const int status = QApplication::exec();
    std::fflush(stdout);
    return status;
}
