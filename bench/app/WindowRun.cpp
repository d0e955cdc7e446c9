#include "AppRuns.h"
#include "calculator/OpenCalculator.h"
#include "editor/TEditorForm.h"
#include "interface/ErrorGuard.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <sys/resource.h>

namespace {

long PeakResidentBytes() {
    std::ifstream Status("/proc/self/status");
    std::string Field;
    while (Status >> Field) {
        if (Field == "VmHWM:") {
            long Kilobytes = 0;
            Status >> Kilobytes;
            return Kilobytes * 1024;
        }
    }
    return 0;
}

struct TUsage {
    long CpuMicroseconds = 0;
    long ContextSwitches = 0;
};

TUsage Usage() {
    rusage Now{};
    getrusage(RUSAGE_SELF, &Now);
    const auto Microseconds = [](const timeval& Time) {
        return long(Time.tv_sec) * 1'000'000 + long(Time.tv_usec);
    };
    return {Microseconds(Now.ru_utime) + Microseconds(Now.ru_stime), Now.ru_nvcsw + Now.ru_nivcsw};
}

// The anchor: a window of plain Qt widgets, each child a label with a short text, so that both
// windows load and use fonts when they first paint.
std::unique_ptr<QWidget> BareWindow(int ChildCount) {
    auto Window = std::make_unique<QWidget>();
    Window->setWindowTitle(QStringLiteral("Bare"));
    Window->resize(820, 600);
    for (int Index = 0; Index < ChildCount; ++Index) {
        auto* Child = new QLabel(QString::number(Index), Window.get());
        Child->setGeometry(2 + (Index % 20) * 40, 2 + (Index / 20) * 20, 38, 18);
    }
    return Window;
}

// Catches the first paint of any widget of Window; the queued call then runs once the whole
// tree, whose paint events are sent in the same pass, has been painted.
class FirstPaint : public QObject {
public:
    FirstPaint(QWidget& Window, std::function<void()> Painted)
        : Window(Window), Painted(std::move(Painted)) {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        auto* Widget = qobject_cast<QWidget*>(Watched);
        if (Event->type() == QEvent::Paint && Widget && Widget->window() == &Window) {
            QCoreApplication::instance()->removeEventFilter(this);
            QMetaObject::invokeMethod(this, std::exchange(Painted, nullptr), Qt::QueuedConnection);
        }
        return false;
    }

private:
    QWidget& Window;
    std::function<void()> Painted;
};

} // namespace

int RunWindow(int Argc, char** Argv, bool Editor, int ChildCount, int IdleSeconds,
              const QString& BankFile) {
    QCoreApplication::setApplicationName(QStringLiteral("Corvanel"));
    std::unique_ptr<QApplication> Application;
    if (Editor)
        Application = std::make_unique<TApplication>(Argc, Argv);
    else
        Application = std::make_unique<QApplication>(Argc, Argv);
    std::unique_ptr<QWidget> Window;
    if (Editor) {
        InstallCalculator();
        Window = std::make_unique<TEditorForm>(nullptr,
                                               QStringList{QStringLiteral("corvanel"), BankFile});
    } else {
        Window = BareWindow(ChildCount);
    }
    TUsage IdleStart;
    const auto Idled = [&] {
        const TUsage End = Usage();
        std::printf("idle %ld %ld\n", End.CpuMicroseconds - IdleStart.CpuMicroseconds,
                    End.ContextSwitches - IdleStart.ContextSwitches);
        QCoreApplication::quit();
    };
    FirstPaint Watch(*Window, [&] {
        std::printf("painted\nwidgets %lld\npeak-rss %ld\n",
                    static_cast<long long>(Window->findChildren<QWidget*>().size()),
                    PeakResidentBytes());
        std::fflush(stdout);
        if (IdleSeconds <= 0)
            return QCoreApplication::quit();
        // Whatever start-up left pending settles first; then the window is left alone.
        QTimer::singleShot(500, [&] {
            IdleStart = Usage();
            QTimer::singleShot(IdleSeconds * 1000, Idled);
        });
    });
    Window->show();
    const int Status = QApplication::exec();
    std::fflush(stdout);
    return Status;
}
