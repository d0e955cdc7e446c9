#include "EmulatorProcess.h"

#include "model/ParameterTable.h"

#include <QFile>
#include <stdexcept>

namespace {

using namespace std::chrono_literals;

const QString EmulatorProgram = QStringLiteral(CORVANEL_BINARY_DIR "/tools/corvanel-emu");

// "A1: EnsembleOn 1, Registration 0, ..." into its values by field name.
QMap<QString, int> ParseShown(const QString& line) {
    QMap<QString, int> values;
    const QString list = line.section(QStringLiteral(": "), 1);
    for (const QString& pair : list.split(QStringLiteral(", "), Qt::SkipEmptyParts))
        values.insert(pair.section(QLatin1Char(' '), 0, 0),
                      pair.section(QLatin1Char(' '), 1, 1).toInt());
    return values;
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

void EmulatorProcess::Start(const QStringList& arguments) {
    Program.start(EmulatorProgram, arguments);
    if (!Program.waitForStarted(10000))
        throw std::runtime_error("corvanel-emu does not start: " +
                                 Program.errorString().toStdString());
    const auto ready = WaitForLine(
        [](const QString& line) {
            return line.startsWith(QLatin1String("Corvanel Emulator ready"));
        },
        0, 20s);
    if (!ready)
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

std::optional<qsizetype> EmulatorProcess::WaitForLine(const QString& line, qsizetype from,
                                                      std::chrono::milliseconds timeout) {
    return WaitForLine([&line](const QString& candidate) { return candidate == line; }, from,
                       timeout);
}

std::optional<qsizetype>
EmulatorProcess::WaitForLine(const std::function<bool(const QString&)>& wanted, qsizetype from,
                             std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    qsizetype next = from;
    while (true) {
        ReadAvailable();
        for (; next < Trace.size(); ++next) {
            if (wanted(Trace[next]))
                return next;
        }
        if (Clock::now() >= deadline || Program.state() == QProcess::NotRunning)
            return std::nullopt;
        Program.waitForReadyRead(100);
    }
}

void EmulatorProcess::Command(const QString& line) {
    Program.write((line + QLatin1Char('\n')).toUtf8());
    Program.waitForBytesWritten(5000);
}

QMap<QString, int> EmulatorProcess::Show(const QString& target) {
    const QString prefix = target.compare(QLatin1String("edit"), Qt::CaseInsensitive) == 0
                               ? QStringLiteral("Edit Buffer: ")
                               : target.toUpper() + QStringLiteral(": ");
    const qsizetype from = Mark();
    Command(QStringLiteral("show ") + target);
    const auto answer =
        WaitForLine([&prefix](const QString& line) { return line.startsWith(prefix); }, from, 10s);
    if (!answer)
        throw std::runtime_error("corvanel-emu does not answer show " + target.toStdString());
    return ParseShown(Trace[*answer]);
}

QMap<QString, int> EmulatorProcess::Values(const XPatch& patch) {
    QMap<QString, int> values;
    for (const XParameterRow& row : ParameterTable()) {
        if (row.Byte >= 0)
            values.insert(QLatin1String(row.Field), patch.Bytes()[row.Byte]);
    }
    return values;
}

bool EmulatorProcess::Finish() {
    Program.closeWriteChannel();
    if (!Program.waitForFinished(20000))
        return false;
    ReadAvailable();
    return Program.exitStatus() == QProcess::NormalExit && Program.exitCode() == 0;
}

void EmulatorProcess::SaveTrace(const QString& path) {
    ReadAvailable();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.write((Trace.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    file.write(Program.readAllStandardError());
}

// Without an event loop, QProcess takes in what the pipe holds only inside a wait.
void EmulatorProcess::ReadAvailable() {
    while (Program.state() == QProcess::Running && Program.waitForReadyRead(0)) {
    }
    Partial += Program.readAllStandardOutput();
    qsizetype end = 0;
    while ((end = Partial.indexOf('\n')) >= 0) {
        Trace << QString::fromUtf8(Partial.left(end));
        Partial.remove(0, end + 1);
    }
}
