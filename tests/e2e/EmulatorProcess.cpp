#include "EmulatorProcess.h"

#include "editor/model/ParameterTable.h"

#include <QFile>
#include <stdexcept>

namespace {

using namespace std::chrono_literals;

const QString EmulatorProgram = QStringLiteral(CORVANEL_BINARY_DIR "/tools/corvanel-emu");

// "A1: EnsembleOn 1, Registration 0, ..." into its values by field name.
QMap<QString, int> ParseShown(const QString& Line) {
    QMap<QString, int> Values;
    const QString List = Line.section(QStringLiteral(": "), 1);
    for (const QString& Pair : List.split(QStringLiteral(", "), Qt::SkipEmptyParts))
        Values.insert(Pair.section(QLatin1Char(' '), 0, 0),
                      Pair.section(QLatin1Char(' '), 1, 1).toInt());
    return Values;
}

} // namespace

EmulatorProcess::~EmulatorProcess() {
    if (Program.state() == QProcess::NotRunning)
        return;
    Program.terminate();
    if (!Program.waitForFinished(10000))
        Program.kill();
    Program.waitForFinished(5000);
}

void EmulatorProcess::Start(const QStringList& Arguments) {
    Program.start(EmulatorProgram, Arguments);
    if (!Program.waitForStarted(10000))
        throw std::runtime_error("corvanel-emu does not start: " +
                                 Program.errorString().toStdString());
    const auto Ready = WaitForLine(
        [](const QString& Line) {
            return Line.startsWith(QLatin1String("Corvanel Emulator ready"));
        },
        0, 20s);
    if (!Ready)
        throw std::runtime_error("corvanel-emu does not get ready: " +
                                 Program.readAllStandardError().toStdString());
}

const QStringList& EmulatorProcess::Lines() {
    ReadAvailable();
    return Trace;
}

qsizetype EmulatorProcess::Mark() {
    return Lines().size();
}

std::optional<qsizetype> EmulatorProcess::WaitForLine(const QString& Line, qsizetype From,
                                                      std::chrono::milliseconds Timeout) {
    return WaitForLine([&Line](const QString& Candidate) { return Candidate == Line; }, From,
                       Timeout);
}

std::optional<qsizetype>
EmulatorProcess::WaitForLine(const std::function<bool(const QString&)>& Wanted, qsizetype From,
                             std::chrono::milliseconds Timeout) {
    const auto Deadline = Clock::now() + Timeout;
    qsizetype Next = From;
    while (true) {
        ReadAvailable();
        for (; Next < Trace.size(); ++Next) {
            if (Wanted(Trace[Next]))
                return Next;
        }
        if (Clock::now() >= Deadline || Program.state() == QProcess::NotRunning)
            return std::nullopt;
        Program.waitForReadyRead(100);
    }
}

void EmulatorProcess::Command(const QString& Line) {
    Program.write((Line + QLatin1Char('\n')).toUtf8());
    Program.waitForBytesWritten(5000);
}

QMap<QString, int> EmulatorProcess::Show(const QString& Target) {
    const QString Prefix = Target.compare(QLatin1String("edit"), Qt::CaseInsensitive) == 0
                               ? QStringLiteral("Edit Buffer: ")
                               : Target.toUpper() + QStringLiteral(": ");
    const qsizetype From = Mark();
    Command(QStringLiteral("show ") + Target);
    const auto Answer =
        WaitForLine([&Prefix](const QString& Line) { return Line.startsWith(Prefix); }, From, 10s);
    if (!Answer)
        throw std::runtime_error("corvanel-emu does not answer show " + Target.toStdString());
    return ParseShown(Trace[*Answer]);
}

QMap<QString, int> EmulatorProcess::Values(const XPatch& Patch) {
    QMap<QString, int> Values;
    for (const XParameterRow& Row : ParameterTable()) {
        if (Row.Byte >= 0)
            Values.insert(QLatin1String(Row.Field), Patch.Bytes()[Row.Byte]);
    }
    return Values;
}

bool EmulatorProcess::Finish() {
    Program.closeWriteChannel();
    if (!Program.waitForFinished(20000))
        return false;
    ReadAvailable();
    return Program.exitStatus() == QProcess::NormalExit && Program.exitCode() == 0;
}

void EmulatorProcess::SaveTrace(const QString& Path) {
    ReadAvailable();
    QFile File(Path);
    if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    File.write((Trace.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    File.write(Program.readAllStandardError());
}

// Without an event loop, QProcess takes in what the pipe holds only inside a wait.
void EmulatorProcess::ReadAvailable() {
    while (Program.state() == QProcess::Running && Program.waitForReadyRead(0)) {
    }
    Partial += Program.readAllStandardOutput();
    qsizetype End = 0;
    while ((End = Partial.indexOf('\n')) >= 0) {
        Trace << QString::fromUtf8(Partial.left(End));
        Partial.remove(0, End + 1);
    }
}
