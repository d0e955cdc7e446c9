#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <map>

// A D-Bus session bus of the test's own (dbus-daemon), on which the editor puts its
// accessibility bus and a screen reader's library finds it, apart from any desktop's bus. The
// accessibility bus that it starts keeps its socket in a runtime folder of this bus alone
// (XDG_RUNTIME_DIR), never in one that another test or the user's desktop shares.
class SessionBus {
public:
    // Starts the daemon and waits for its address; raises std::runtime_error when it gives none.
    SessionBus();
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    // The variables that put a program on this bus with Qt's accessibility switched on.
    std::map<QString, QString> Environment() const;

    // The accessibility bus's address, starting its launcher when it does not run yet (a
    // screen reader's library does the same; the editor only waits for the bus to appear).
    // Raises std::runtime_error when the bus gives none.
    QString AccessibilityAddress() const;

    // Starts the Python script Script (a path in the source tree's tests/e2e) with Arguments on
    // this bus and the display Display, with the variables of Extra as well; Probe ends with
    // the test process. Raises std::runtime_error when it does not start.
    void StartPython(QProcess& probe, const QString& script, const QStringList& arguments,
                     const QString& display, const std::map<QString, QString>& extra = {}) const;
    // Runs Script to its end; its output lines once it has exited with status 0. Raises
    // std::runtime_error with its error output when it fails or outlasts Timeout.
    QStringList RunPython(const QString& script, const QString& display,
                          std::chrono::milliseconds timeout) const;

private:
    QTemporaryDir RuntimeFolder;
    QProcess Daemon;
    QString Address;
};
