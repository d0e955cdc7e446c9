#pragma once

#include "model/XPatch.h"

#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>

// The real corvanel-emu as a child process on the current MIDI system: its trace lines are
// collected as they come, and lines are written to its panel. Its ports are open once Start
// returns. Only the thread that made it may use it.
class EmulatorProcess {
public:
    using Clock = std::chrono::steady_clock;

    EmulatorProcess() = default;
    // Stops the program if it still runs.
    ~EmulatorProcess();
    EmulatorProcess(const EmulatorProcess&) = delete;
    EmulatorProcess& operator=(const EmulatorProcess&) = delete;

    // Starts it with Arguments and waits for its "ready" line; raises std::runtime_error with
    // its error output when it exits or does not get ready in time.
    void Start(const QStringList& arguments);

    // The trace lines so far, without line ends.
    const QStringList& Lines();
    // The number of trace lines so far: a mark to wait from.
    qsizetype Mark();
    // Waits until a line from the From-th on equals Line, or Timeout passes; returns its index.
    std::optional<qsizetype> WaitForLine(const QString& line, qsizetype from,
                                         std::chrono::milliseconds timeout);
    std::optional<qsizetype> WaitForLine(const std::function<bool(const QString&)>& wanted,
                                         qsizetype from, std::chrono::milliseconds timeout);

    // Writes one line to the panel.
    void Command(const QString& line);
    // The parameter bytes of a memory (A1 to C4) or of the edit buffer ("edit"), as the
    // panel's show command prints them. Raises std::runtime_error when no answer comes.
    QMap<QString, int> Show(const QString& target);
    // The same values for a patch, to compare with Show.
    static QMap<QString, int> Values(const XPatch& patch);

    // Ends the input, as a person ends the panel, and waits until the program has exited.
    // True when it ended with status 0 (and so has written its --save file).
    bool Finish();

    // Writes the trace to Path, for a failure's report.
    void SaveTrace(const QString& path);

private:
    void ReadAvailable();

    QProcess Program;
    QStringList Trace;
    QByteArray Partial;
};
