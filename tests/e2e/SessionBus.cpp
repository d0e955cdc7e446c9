/*
 * Keeps a private dbus-daemon running for the object's lifetime and runs Python scripts against
 * it. The constructor reads the daemon's address, Environment turns it into variables, and
 * RunPython lays these over the system environment of its child process.
 */
#include "SessionBus.h"

#include <QProcessEnvironment>
#include <stdexcept>

namespace {

constexpr int StartMilliseconds = 10000;

std::runtime_error Failure(const QString& text) {
    return std::runtime_error(text.toStdString());
}

} // namespace

SessionBus::SessionBus() {
    // With --nofork the daemon stays this object's direct child, so the destructor can end it; the
    // address goes to standard output, where the loop below reads it.
    Daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--session"), QStringLiteral("--nofork"),
                  QStringLiteral("--print-address=1")});
    if (!Daemon.waitForStarted(StartMilliseconds))
        throw Failure(QStringLiteral("dbus-daemon does not start: ") + Daemon.errorString());
    // Output may arrive in pieces, so this waits for a whole line; each wait has the full ten
    // seconds again.
    while (!Daemon.canReadLine()) {
        if (!Daemon.waitForReadyRead(StartMilliseconds))
            throw Failure(QStringLiteral("dbus-daemon gives no address: ") +
                          QString::fromUtf8(Daemon.readAllStandardError()));
    }
    Address = QString::fromUtf8(Daemon.readLine()).trimmed();
}

// The accessibility bus launcher that the daemon started ends by itself once its bus is gone.
SessionBus::~SessionBus() {
    Daemon.terminate();
    // A daemon that ignores the request for ten seconds is killed, and the last wait keeps
    // QProcess from being destroyed while its child still runs.
    if (!Daemon.waitForFinished(StartMilliseconds))
        Daemon.kill();
    Daemon.waitForFinished();
}

std::map<QString, QString> SessionBus::Environment() const {
    return {{QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), Address},
            {QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1")}};
}

QStringList SessionBus::RunPython(const QString& script, const QString& display,
                                  std::chrono::milliseconds timeout) const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : Environment())
        environment.insert(name, value);
    // Set after the copied variables, so that it replaces an inherited DISPLAY.
    environment.insert(QStringLiteral("DISPLAY"), display);
    QProcess probe;
    probe.setProcessEnvironment(environment);
    // The system's Python, which has the distribution's accessibility library.
    probe.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral(CORVANEL_SOURCE_DIR "/tests/e2e/") + script});
    if (!probe.waitForFinished(int(timeout.count()))) {
        probe.kill();
        probe.waitForFinished();
        throw Failure(script + QStringLiteral(" does not finish: ") +
                      QString::fromUtf8(probe.readAllStandardError()));
    }
    // The exit code means something only after a normal exit, so a crash is tested for separately.
    if (probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        throw Failure(script + QStringLiteral(" failed: ") +
                      QString::fromUtf8(probe.readAllStandardError()));
    return QString::fromUtf8(probe.readAllStandardOutput())
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
