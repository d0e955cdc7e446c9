#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <map>
#include <optional>

// One of the built programs as a child process: started from the build tree with variables of
// the test's choosing, its output lines collected as they come, lines written to its input,
// and ended on purpose or waited for. It ends with the test process, however that ends (see
// ChildReaper). Only the thread that made it may use it.
//
//     ProgramProcess Emulator("tools/corvanel-emu");
//     Emulator.Start({"--no-input"});
//     Emulator.WaitForLine("dump stored in A1", Emulator.Mark(), 10s);
class ProgramProcess {
public:
    enum class TOutput {
        // Its standard output is read into Lines, its error output into ErrorOutput.
        Collected,
        // Both go to the test's own output, for a program whose output no test reads.
        Forwarded,
    };

    // Program is a path in the build tree, as "src/app/corvanel".
    explicit ProgramProcess(QString program, TOutput output = TOutput::Collected);
    // Stops the program if it still runs.
    virtual ~ProgramProcess();
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    // Starts it with Arguments, the test's environment and the variables of Environment; raises
    // std::runtime_error when it does not start. What an earlier run printed is forgotten.
    void Start(const QStringList& arguments, const std::map<QString, QString>& environment = {});
    // The folder it starts in, for relative names on its command line; the test's by default.
    void SetWorkingDirectory(const QString& folder) { Program.setWorkingDirectory(folder); }
    bool Running() const { return Program.state() == QProcess::Running; }
    // Its process id while it runs, for a debugger.
    qint64 ProcessId() const { return Program.processId(); }
    // Ends it as the system ends it at shutdown (SIGTERM), killing it when it does not end in
    // time, and waits until it is gone. True when it ended by itself with status 0.
    bool Stop();
    // Ends its input, as a person ends a panel, and waits until it has exited; true when it
    // ended with status 0.
    bool Finish();
    // Waits until it ends by itself; its exit code, or nothing when it runs on or crashed.
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout);

    // The lines of its standard output so far, without line ends.
    const QStringList& Lines();
    // The number of lines so far: a mark to wait from.
    qsizetype Mark();
    // Waits until a line from the From-th on equals Line (or is Wanted), or Timeout passes, or
    // the program ends; returns its index.
    std::optional<qsizetype> WaitForLine(const QString& line, qsizetype from,
                                         std::chrono::milliseconds timeout);
    std::optional<qsizetype> WaitForLine(const std::function<bool(const QString&)>& wanted,
                                         qsizetype from, std::chrono::milliseconds timeout);
    // What it wrote to its error output so far.
    const QByteArray& ErrorOutput();

    // Writes one line to its standard input.
    void Write(const QString& line);
    // Writes its output lines and its error output to Path, for a failure's report.
    void SaveOutput(const QString& path);

private:
    void ReadAvailable();

    const QString Path;
    QProcess Program;
    QStringList Output;
    QByteArray Partial;
    QByteArray Errors;
};
