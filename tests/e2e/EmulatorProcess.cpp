/*
 * Talks to the emulator in text: commands go to its input, and its answers are found among the
 * lines it prints. Show parses such an answer into a map, and Values builds a map of the same type
 * from a patch in memory.
 */
#include "EmulatorProcess.h"

#include "model/ParameterTable.h"

#include <stdexcept>

namespace {

using namespace std::chrono_literals;

// "A1: EnsembleOn 1, Registration 0, ..." into its values by field name.
QMap<QString, int> ParseShown(const QString& line) {
    QMap<QString, int> values;
    // Only the first ": " separates the name from the list, so "A1: EnsembleOn 1" leaves
    // "EnsembleOn 1". A value that is not a number becomes 0.
    const QString list = line.section(QStringLiteral(": "), 1);
    for (const QString& pair : list.split(QStringLiteral(", "), Qt::SkipEmptyParts))
        values.insert(pair.section(QLatin1Char(' '), 0, 0),
                      pair.section(QLatin1Char(' '), 1, 1).toInt());
    return values;
}

} // namespace

void EmulatorProcess::Start(const QStringList& arguments) {
    ProgramProcess::Start(arguments);
    const auto ready = WaitForLine(
        [](const QString& line) {
            return line.startsWith(QLatin1String("Corvanel Emulator ready"));
        },
        0, 20s);
    if (!ready)
        throw std::runtime_error("corvanel-emu does not get ready: " + ErrorOutput().toStdString());
}

QMap<QString, int> EmulatorProcess::Show(const QString& target) {
    const QString prefix = target.compare(QLatin1String("edit"), Qt::CaseInsensitive) == 0
                               ? QStringLiteral("Edit Buffer: ")
                               : target.toUpper() + QStringLiteral(": ");
    // Marked before the command goes out, so that an earlier answer for the same target is not
    // taken for this one.
    const qsizetype from = Mark();
    Command(QStringLiteral("show ") + target);
    const auto answer =
        WaitForLine([&prefix](const QString& line) { return line.startsWith(prefix); }, from, 10s);
    if (!answer)
        throw std::runtime_error("corvanel-emu does not answer show " + target.toStdString());
    return ParseShown(Lines()[*answer]);
}

QMap<QString, int> EmulatorProcess::Values(const XPatch& patch) {
    QMap<QString, int> values;
    for (const XParameterRow& row : ParameterTable()) {
        // A row with a negative Byte has no place in the patch data.
        if (row.Byte >= 0)
            values.insert(QLatin1String(row.Field), patch.Data[row.Byte]);
    }
    return values;
}
