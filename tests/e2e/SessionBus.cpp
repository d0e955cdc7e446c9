/*
 * Runs a private dbus-daemon and puts other programs on it by way of environment variables. The
 * constructor starts the daemon and stores the address it prints; the const methods then combine
 * that address and the runtime folder with the system environment for each child process. The
 * children inherit nothing from the daemon object itself, so it must outlive whatever uses its
 * bus. Failures surface as std::runtime_error, with the child's error output where there is some.
 */
#include "SessionBus.h"

#include "support/ChildReaper.h"

#include <QProcessEnvironment>
#include <stdexcept>

namespace {

// Limits each single wait, not a whole operation, and bounds the daemon's shutdown as well as its
// start.
constexpr int StartMilliseconds = 10000;

std::runtime_error Failure(const QString& text) {
    return std::runtime_error(text.toStdString());
}

} // namespace

// The daemon starts the accessibility bus launcher with its own variables: the runtime folder
// of this bus, and no display, so that the launcher marks no desktop's screen with its address.
SessionBus::SessionBus() {
    if (!RuntimeFolder.isValid())
        throw Failure(QStringLiteral("no runtime folder for the session bus"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), RuntimeFolder.path());
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "AT_SPI_BUS_ADDRESS",
                             "DBUS_SESSION_BUS_ADDRESS"})
        environment.remove(QLatin1String(name));
    Daemon.setProcessEnvironment(environment);
    Daemon.setChildProcessModifier(ChildReaper::Modifier());
    Daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--session"), QStringLiteral("--nofork"),
                  QStringLiteral("--print-address=1")});
    // A throw from here on skips ~SessionBus, as construction is incomplete; the QProcess
    // destructor then kills the daemon.
    if (!Daemon.waitForStarted(StartMilliseconds))
        throw Failure(QStringLiteral("dbus-daemon does not start: ") + Daemon.errorString());
    // Output may arrive in pieces, so the loop goes on until a full line is buffered. Each piece
    // renews the ten seconds, and a daemon that exits early ends the wait with false.
    while (!Daemon.canReadLine()) {
        if (!Daemon.waitForReadyRead(StartMilliseconds))
            throw Failure(QStringLiteral("dbus-daemon gives no address: ") +
                          QString::fromUtf8(Daemon.readAllStandardError()));
    }
    Address = QString::fromUtf8(Daemon.readLine()).trimmed();
}

// The accessibility bus launcher that the daemon started ends by itself once its bus is gone.
SessionBus::~SessionBus() {
    // The daemon must be gone before the members are destroyed, since RuntimeFolder deletes its
    // directory then.
    Daemon.terminate();
    if (!Daemon.waitForFinished(StartMilliseconds))
        Daemon.kill();
    // Collects the process after a kill; returns at once when it has already finished.
    Daemon.waitForFinished();
}

std::map<QString, QString> SessionBus::Environment() const {
    return {{QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), Address},
            {QStringLiteral("XDG_RUNTIME_DIR"), RuntimeFolder.path()},
            {QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1")}};
}

QString SessionBus::AccessibilityAddress() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : Environment())
        environment.insert(name, value);
    QProcess call;
    call.setProcessEnvironment(environment);
    call.setChildProcessModifier(ChildReaper::Modifier());
    call.start(QStringLiteral("dbus-send"),
               {QStringLiteral("--session"), QStringLiteral("--print-reply=literal"),
                QStringLiteral("--dest=org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                QStringLiteral("org.a11y.Bus.GetAddress")});
    // A program that cannot be started also lands here, because waitForFinished then returns
    // false.
    if (!call.waitForFinished(StartMilliseconds) || call.exitCode() != 0) {
        call.kill();
        call.waitForFinished();
        throw Failure(QStringLiteral("no accessibility bus: ") +
                      QString::fromUtf8(call.readAllStandardError()));
    }
    // The literal reply is padded with spaces and ends in a line break, hence the trimming.
    return QString::fromUtf8(call.readAllStandardOutput()).trimmed();
}

void SessionBus::StartPython(QProcess& probe, const QString& script, const QStringList& arguments,
                             const QString& display,
                             const std::map<QString, QString>& extra) const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // An inherited value would lead the accessibility library past this bus to another one.
    environment.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
    for (const auto& [name, value] : Environment())
        environment.insert(name, value);
    // Later inserts replace earlier ones: extra can override the bus's variables, but display wins
    // over a DISPLAY in extra.
    for (const auto& [name, value] : extra)
        environment.insert(name, value);
    environment.insert(QStringLiteral("DISPLAY"), display);
    probe.setProcessEnvironment(environment);
    probe.setChildProcessModifier(ChildReaper::Modifier());
    // The system's Python, which has the distribution's accessibility library.
    probe.start(QStringLiteral("/usr/bin/python3"),
                QStringList{QStringLiteral(CORVANEL_SOURCE_DIR "/tests/e2e/") + script} +
                    arguments);
    if (!probe.waitForStarted(StartMilliseconds))
        throw Failure(script + QStringLiteral(" does not start: ") + probe.errorString());
}

QStringList SessionBus::RunPython(const QString& script, const QString& display,
                                  std::chrono::milliseconds timeout) const {
    QProcess probe;
    StartPython(probe, script, {}, display);
    // The timeout counts from the successful start, which may itself have taken up to ten seconds.
    if (!probe.waitForFinished(int(timeout.count()))) {
        probe.kill();
        probe.waitForFinished();
        throw Failure(script + QStringLiteral(" does not finish: ") +
                      QString::fromUtf8(probe.readAllStandardError()));
    }
    // The exit status is tested first because an exit code means nothing after a crash.
    if (probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        throw Failure(script + QStringLiteral(" failed: ") +
                      QString::fromUtf8(probe.readAllStandardError()));
    // Blank lines are dropped: "a\n\nb\n" gives two entries, and no output gives an empty list.
    return QString::fromUtf8(probe.readAllStandardOutput())
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
