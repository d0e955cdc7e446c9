#include "VirtualDisplay.h"

#include "TestLogs.h"
#include "XwdImage.h"
#include "support/ChildReaper.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <iostream>
#include <mutex>
#include <set>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Far above the numbers that desktops and xvfb-run pick first.
constexpr int FirstCandidate = 120;
constexpr int LastCandidate = 220;
constexpr int StartMilliseconds = 10000;
constexpr int XdotoolMilliseconds = 15000;

QString Socket(int number) {
    return QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
}

QString LockFile(int number) {
    return QStringLiteral("/tmp/.X%1-lock").arg(number);
}

// The server that holds a display number, as its lock file names it; 0 when there is none.
pid_t LockHolder(int number) {
    QFile lock(LockFile(number));
    if (!lock.open(QIODevice::ReadOnly))
        return 0;
    return lock.readAll().trimmed().toInt();
}

// A number is taken while the server named in its lock file runs. A server that was killed
// leaves its lock file and socket behind, and Xvfb takes such a number over.
bool Taken(int number) {
    if (!QFileInfo::exists(LockFile(number)))
        return QFileInfo::exists(Socket(number));
    const pid_t holder = LockHolder(number);
    return holder <= 0 || ChildReaper::Running(holder);
}

// True once a server listens on the socket at Path; a socket file that a killed server left
// refuses the connection.
bool Listening(const QString& path) {
    const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return false;
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray name = path.toLocal8Bit();
    std::memcpy(address.sun_path, name.constData(),
                std::min<std::size_t>(std::size_t(name.size()), sizeof address.sun_path - 1));
    const bool connected =
        ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(probe);
    return connected;
}

// The displays alive in this process, so that a failure anywhere in a test can show them.
class LiveDisplays {
public:
    static void Add(VirtualDisplay* display) {
        std::lock_guard lock(DisplaysMutex);
        Displays.insert(display);
    }
    static void Remove(VirtualDisplay* display) {
        std::lock_guard lock(DisplaysMutex);
        Displays.erase(display);
    }
    static void SaveScreenshots(const QString& testName) {
        std::lock_guard lock(DisplaysMutex);
        int count = 0;
        for (VirtualDisplay* display : Displays) {
            display->ReportServer();
            const QString suffix = count++ == 0 ? QStringLiteral("-screen.png")
                                                : QStringLiteral("-screen%1.png").arg(count);
            display->SaveScreenshot(TestLogPath(testName, suffix));
        }
    }

private:
    static inline std::mutex DisplaysMutex;
    static inline std::set<VirtualDisplay*> Displays; // guarded by DisplaysMutex
};

// The screen at a test's first failure shows what the window looked like when it went wrong;
// later failures of the same test usually follow from the first.
class FailureScreenshots : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo& test) override {
        TestName = QStringLiteral("%1.%2").arg(test.test_suite_name(), test.name());
        Saved = false;
    }
    void OnTestPartResult(const ::testing::TestPartResult& result) override {
        if (!result.failed() || Saved)
            return;
        // Set before the attempt and whatever its outcome, so a test gets one round of screenshots
        // until OnTestStart clears the flag.
        Saved = true;
        LiveDisplays::SaveScreenshots(TestName);
    }

private:
    QString TestName;
    bool Saved = false;
};

// The initialiser runs for its side effect, which puts the listener in place during static
// initialisation. Googletest takes ownership of an appended listener, so nothing here deletes it.
const bool ListenerAdded = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FailureScreenshots);
    return true;
}();

} // namespace

VirtualDisplay::VirtualDisplay() {
    Server.setProcessChannelMode(QProcess::MergedChannels);
    Server.setChildProcessModifier(ChildReaper::Modifier());
    for (int candidate = FirstCandidate; candidate <= LastCandidate; ++candidate) {
        if (TryStart(candidate)) {
            Number = candidate;
            LiveDisplays::Add(this);
            return;
        }
    }
    throw std::runtime_error("Xvfb found no free display number");
}

// Asks Xvfb to end and kills it after five seconds. FrameBufferFolder is declared before Server
// and so is destroyed after it, which keeps the folder in place for as long as the server may
// write there.
VirtualDisplay::~VirtualDisplay() {
    LiveDisplays::Remove(this);
    Server.terminate();
    if (!Server.waitForFinished(5000))
        Server.kill();
    Server.waitForFinished(5000);
}

// A number that another server took between the check and the start makes Xvfb exit at once,
// and the next number is tried; the lock file tells whose server listens.
bool VirtualDisplay::TryStart(int candidate) {
    if (Taken(candidate))
        return false;
    Server.start(QStringLiteral("Xvfb"),
                 {QStringLiteral(":%1").arg(candidate), QStringLiteral("-screen"),
                  QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-fbdir"),
                  FrameBufferFolder.path(), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!Server.waitForStarted(StartMilliseconds))
        throw std::runtime_error("Xvfb cannot be started: " + Server.errorString().toStdString());
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < StartMilliseconds) {
        if (Server.state() != QProcess::Running)
            return false;
        if (LockHolder(candidate) == Server.processId() && Listening(Socket(candidate)))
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

// A window that never showed may mean the server went away under the test: say how it is.
void VirtualDisplay::ReportServer() {
    const QString said = QString::fromLocal8Bit(Server.readAll()).trimmed();
    if (Server.state() == QProcess::Running)
        std::cerr << "Xvfb " << Name().toStdString() << " runs";
    else if (Server.exitStatus() == QProcess::CrashExit)
        std::cerr << "Xvfb " << Name().toStdString() << " was ended by a signal";
    else
        std::cerr << "Xvfb " << Name().toStdString() << " ended with code " << Server.exitCode();
    std::cerr << (said.isEmpty() ? "" : ", saying: ") << said.toStdString() << std::endl;
}

void VirtualDisplay::SaveScreenshot(const QString& path) const {
    try {
        if (!Screen().save(path, "PNG"))
            std::cerr << "cannot write the screenshot " << path.toStdString() << std::endl;
        else
            std::cerr << "screenshot: " << path.toStdString() << std::endl;
    } catch (const std::exception& error) {
        std::cerr << "no screenshot: " << error.what() << std::endl;
    }
}

QString VirtualDisplay::Xdotool(const QStringList& arguments) const {
    return RunXdotool(arguments, false);
}

// xdotool search fails when it finds nothing, which is an answer here.
QStringList VirtualDisplay::FindWindows(const QString& pattern) const {
    const QString found = RunXdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                      QStringLiteral("--name"), pattern},
                                     true);
    // Splitting an empty string would give one empty entry; SkipEmptyParts turns it into an empty
    // list, so callers can count the ids.
    return found.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString VirtualDisplay::RunXdotool(const QStringList& arguments, bool failureIsEmpty) const {
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), Name());
    tool.setProcessEnvironment(environment);
    tool.setChildProcessModifier(ChildReaper::Modifier());
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(XdotoolMilliseconds)) {
        tool.kill();
        tool.waitForFinished(5000);
        throw std::runtime_error("xdotool " + arguments.join(' ').toStdString() + " hangs");
    }
    const bool failed = tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0;
    if (failed && failureIsEmpty)
        return QString();
    if (failed)
        throw std::runtime_error("xdotool " + arguments.join(' ').toStdString() +
                                 " failed: " + tool.readAllStandardError().toStdString());
    QString output = QString::fromUtf8(tool.readAllStandardOutput());
    if (output.endsWith(QLatin1Char('\n')))
        output.chop(1);
    return output;
}
