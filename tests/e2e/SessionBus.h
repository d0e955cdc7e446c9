#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <chrono>
#include <map>

// A D-Bus session bus of the test's own (dbus-daemon), on which the editor puts its
// accessibility bus and a screen reader's library finds it, apart from any desktop's bus.
class SessionBus {
public:
    // Starts the daemon and waits for its address; raises std::runtime_error when it gives none.
    SessionBus();
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    // The variables that put a program on this bus with Qt's accessibility switched on.
    std::map<QString, QString> Environment() const;

    // Runs the Python script Script (a path in the source tree's tests/e2e) on this bus and the
    // display Display; its output lines once it has exited with status 0. Raises
    // std::runtime_error with its error output when it fails or outlasts Timeout.
    QStringList RunPython(const QString& script, const QString& display,
                          std::chrono::milliseconds timeout) const;

private:
    QProcess Daemon;
    QString Address;
};
