#include "VirtualDisplay.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <stdexcept>

namespace {

// Far above the numbers that desktops and xvfb-run pick first.
constexpr int FirstCandidate = 120;
constexpr int LastCandidate = 220;
constexpr int StartMilliseconds = 10000;

QString Socket(int Number) {
    return QStringLiteral("/tmp/.X11-unix/X%1").arg(Number);
}

QString LockFile(int Number) {
    return QStringLiteral("/tmp/.X%1-lock").arg(Number);
}

} // namespace

VirtualDisplay::VirtualDisplay() {
    Server.setProcessChannelMode(QProcess::MergedChannels);
    for (int Candidate = FirstCandidate; Candidate <= LastCandidate; ++Candidate) {
        if (TryStart(Candidate)) {
            Number = Candidate;
            return;
        }
    }
    throw std::runtime_error("Xvfb found no free display number");
}

VirtualDisplay::~VirtualDisplay() {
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
                  QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                  QStringLiteral("tcp")});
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
