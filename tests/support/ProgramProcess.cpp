/*
 * Runs a built program through QProcess without an event loop: pipe data moves while a method
 * waits, so the methods that hand out output call ReadAvailable first. That turns raw bytes into
 * whole lines in Output, which marks and searches address by index. Start empties the buffers;
 * Stop, Finish and WaitForExit see the run to its end.
 */
#include "ProgramProcess.h"

#include "ChildReaper.h"

#include <QFile>
#include <stdexcept>

namespace {

using Clock = std::chrono::steady_clock;

} // namespace

ProgramProcess::ProgramProcess(QString program, TOutput output)
    : Path(QStringLiteral(CORVANEL_BINARY_DIR "/") + program) {
    if (output == TOutput::Forwarded)
        Program.setProcessChannelMode(QProcess::ForwardedChannels);
    // Runs in the child between fork and exec, so it has to be set before the start.
    Program.setChildProcessModifier(ChildReaper::Modifier());
}

ProgramProcess::~ProgramProcess() {
    Stop();
}

void ProgramProcess::Start(const QStringList& arguments,
                           const std::map<QString, QString>& environment) {
    // An environment set on a QProcess replaces the inherited one whole, so the test's variables
    // are copied first; insert then overrides one of the same name.
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : environment)
        variables.insert(name, value);
    Program.setProcessEnvironment(variables);
    Output.clear();
    Partial.clear();
    Errors.clear();
    Program.start(Path, arguments);
    if (!Program.waitForStarted(10000))
        throw std::runtime_error(Path.toStdString() +
                                 " does not start: " + Program.errorString().toStdString());
}

bool ProgramProcess::Stop() {
    // A program that ended before the call gives false, even with status 0.
    if (Program.state() == QProcess::NotRunning)
        return false;
    Program.terminate();
    if (Program.waitForFinished(10000)) {
        ReadAvailable();
        // Death by SIGTERM itself is a crash exit, so true needs a program that handles the signal
        // and returns 0.
        return Program.exitStatus() == QProcess::NormalExit && Program.exitCode() == 0;
    }
    Program.kill();
    Program.waitForFinished(5000);
    return false;
}

bool ProgramProcess::Finish() {
    Program.closeWriteChannel();
    const std::optional<int> code = WaitForExit(std::chrono::seconds(20));
    // An empty optional differs from 0, so a timeout or a crash gives false; after a timeout the
    // program runs on until Stop.
    return code == 0;
}

std::optional<int> ProgramProcess::WaitForExit(std::chrono::milliseconds timeout) {
    if (Program.state() != QProcess::NotRunning && !Program.waitForFinished(int(timeout.count())))
        return std::nullopt;
    ReadAvailable();
    if (Program.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    return Program.exitCode();
}

const QStringList& ProgramProcess::Lines() {
    ReadAvailable();
    return Output;
}

qsizetype ProgramProcess::Mark() {
    // With three lines so far the mark is 3, the index the next line will get; take it before the
    // action whose output is awaited.
    return Lines().size();
}

std::optional<qsizetype> ProgramProcess::WaitForLine(const QString& line, qsizetype from,
                                                     std::chrono::milliseconds timeout) {
    return WaitForLine([&line](const QString& candidate) { return candidate == line; }, from,
                       timeout);
}

std::optional<qsizetype>
ProgramProcess::WaitForLine(const std::function<bool(const QString&)>& wanted, qsizetype from,
                            std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    qsizetype next = from;
    while (true) {
        // Reading before the deadline check lets a zero timeout find a line already printed, and
        // an ended program's last lines be searched.
        ReadAvailable();
        for (; next < Output.size(); ++next) {
            if (wanted(Output[next]))
                return next;
        }
        if (Clock::now() >= deadline || Program.state() == QProcess::NotRunning)
            return std::nullopt;
        Program.waitForReadyRead(100);
    }
}

const QByteArray& ProgramProcess::ErrorOutput() {
    ReadAvailable();
    return Errors;
}

void ProgramProcess::Write(const QString& line) {
    Program.write((line + QLatin1Char('\n')).toUtf8());
    Program.waitForBytesWritten(5000);
}

void ProgramProcess::SaveOutput(const QString& path) {
    ReadAvailable();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.write((Output.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    file.write(Errors);
}

// Without an event loop, QProcess takes in what the pipes hold only inside a wait.
void ProgramProcess::ReadAvailable() {
    while (Program.state() == QProcess::Running && Program.waitForReadyRead(0)) {
    }
    Partial += Program.readAllStandardOutput();
    Errors += Program.readAllStandardError();
    qsizetype end = 0;
    while ((end = Partial.indexOf('\n')) >= 0) {
        // Decoding waits for a whole line, so a UTF-8 character split between two reads stays
        // intact. From "ab\ncd" the line ab goes out and cd stays in Partial; a later "e\n"
        // completes cde.
        Output << QString::fromUtf8(Partial.left(end));
        Partial.remove(0, end + 1);
    }
    // Once the program has ended, what it wrote after its last line end is a line too.
    if (Program.state() == QProcess::NotRunning && !Partial.isEmpty()) {
        Output << QString::fromUtf8(Partial);
        Partial.clear();
    }
}
