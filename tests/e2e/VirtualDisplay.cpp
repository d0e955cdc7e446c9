#include "VirtualDisplay.h"

#include "TestLogs.h"
#include "XwdImage.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>
#include <iostream>
#include <mutex>
#include <set>
#include <stdexcept>

namespace {

// Far above the numbers that desktops and xvfb-run pick first.
constexpr int FirstCandidate = 120;
constexpr int LastCandidate = 220;
constexpr int StartMilliseconds = 10000;
constexpr int XdotoolMilliseconds = 15000;

QString Socket(int Number) {
    return QStringLiteral("/tmp/.X11-unix/X%1").arg(Number);
}

QString LockFile(int Number) {
    return QStringLiteral("/tmp/.X%1-lock").arg(Number);
}

// The displays alive in this process, so that a failure anywhere in a test can show them.
class LiveDisplays {
public:
    static void Add(const VirtualDisplay* Display) {
        std::lock_guard Lock(DisplaysMutex);
        Displays.insert(Display);
    }
    static void Remove(const VirtualDisplay* Display) {
        std::lock_guard Lock(DisplaysMutex);
        Displays.erase(Display);
    }
    static void SaveScreenshots(const QString& TestName) {
        std::lock_guard Lock(DisplaysMutex);
        int Count = 0;
        for (const VirtualDisplay* Display : Displays) {
            const QString Suffix = Count++ == 0 ? QStringLiteral("-screen.png")
                                                : QStringLiteral("-screen%1.png").arg(Count);
            Display->SaveScreenshot(TestLogPath(TestName, Suffix));
        }
    }

private:
    static inline std::mutex DisplaysMutex;
    static inline std::set<const VirtualDisplay*> Displays; // guarded by DisplaysMutex
};

// The screen at a test's first failure shows what the window looked like when it went wrong;
// later failures of the same test usually follow from the first.
class FailureScreenshots : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo& Test) override {
        TestName = QStringLiteral("%1.%2").arg(Test.test_suite_name(), Test.name());
        Saved = false;
    }
    void OnTestPartResult(const ::testing::TestPartResult& Result) override {
        if (!Result.failed() || Saved)
            return;
        Saved = true;
        LiveDisplays::SaveScreenshots(TestName);
    }

private:
    QString TestName;
    bool Saved = false;
};

const bool ListenerAdded = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FailureScreenshots);
    return true;
}();

} // namespace

VirtualDisplay::VirtualDisplay() {
    Server.setProcessChannelMode(QProcess::MergedChannels);
    for (int Candidate = FirstCandidate; Candidate <= LastCandidate; ++Candidate) {
        if (TryStart(Candidate)) {
            Number = Candidate;
            LiveDisplays::Add(this);
            return;
        }
    }
    throw std::runtime_error("Xvfb found no free display number");
}

VirtualDisplay::~VirtualDisplay() {
    LiveDisplays::Remove(this);
    Server.terminate();
    if (!Server.waitForFinished(5000))
        Server.kill();
    Server.waitForFinished(5000);
}

// A number that another server took between the check and the start makes Xvfb exit at once,
// and the next number is tried.
bool VirtualDisplay::TryStart(int Candidate) {
    if (QFileInfo::exists(LockFile(Candidate)) || QFileInfo::exists(Socket(Candidate)))
        return false;
    Server.start(QStringLiteral("Xvfb"),
                 {QStringLiteral(":%1").arg(Candidate), QStringLiteral("-screen"),
                  QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-fbdir"),
                  FrameBufferFolder.path(), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!Server.waitForStarted(StartMilliseconds))
        throw std::runtime_error("Xvfb cannot be started: " + Server.errorString().toStdString());
    QElapsedTimer Waited;
    Waited.start();
    while (Waited.elapsed() < StartMilliseconds) {
        if (Server.state() != QProcess::Running)
            return false;
        if (QFileInfo::exists(Socket(Candidate)))
            return true;
        QThread::msleep(20);
    }
    Server.kill();
    Server.waitForFinished(5000);
    return false;
}

QImage VirtualDisplay::Screen() const {
    return ReadXwdImage(QDir(FrameBufferFolder.path()).filePath(QStringLiteral("Xvfb_screen0")));
}

void VirtualDisplay::SaveScreenshot(const QString& Path) const {
    try {
        if (!Screen().save(Path, "PNG"))
            std::cerr << "cannot write the screenshot " << Path.toStdString() << std::endl;
        else
            std::cerr << "screenshot: " << Path.toStdString() << std::endl;
    } catch (const std::exception& Error) {
        std::cerr << "no screenshot: " << Error.what() << std::endl;
    }
}

QString VirtualDisplay::Xdotool(const QStringList& Arguments) const {
    return RunXdotool(Arguments, false);
}

// xdotool search fails when it finds nothing, which is an answer here.
QStringList VirtualDisplay::FindWindows(const QString& Pattern) const {
    const QString Found = RunXdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                      QStringLiteral("--name"), Pattern},
                                     true);
    return Found.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString VirtualDisplay::RunXdotool(const QStringList& Arguments, bool FailureIsEmpty) const {
    QProcess Tool;
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(QStringLiteral("DISPLAY"), Name());
    Tool.setProcessEnvironment(Environment);
    Tool.start(QStringLiteral("xdotool"), Arguments);
    if (!Tool.waitForFinished(XdotoolMilliseconds)) {
        Tool.kill();
        Tool.waitForFinished(5000);
        throw std::runtime_error("xdotool " + Arguments.join(' ').toStdString() + " hangs");
    }
    const bool Failed = Tool.exitStatus() != QProcess::NormalExit || Tool.exitCode() != 0;
    if (Failed && FailureIsEmpty)
        return QString();
    if (Failed)
        throw std::runtime_error("xdotool " + Arguments.join(' ').toStdString() +
                                 " failed: " + Tool.readAllStandardError().toStdString());
    QString Output = QString::fromUtf8(Tool.readAllStandardOutput());
    if (Output.endsWith(QLatin1Char('\n')))
        Output.chop(1);
    return Output;
}
