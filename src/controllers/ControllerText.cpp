/*
 * Turns controller mappings into captions for the user and into lines of a text file, and reads
 * such lines back. MapText writes channel, controller number, row key and mode; ReadMapText splits
 * each line at blanks and passes the fields to ReadLine, which looks up the row and the mode and
 * checks the numbers. Any failure there leaves as an exception carrying the line number. Channels
 * count from 0 in a mapping and from 1 in the texts.
 */
#include "controllers/ControllerText.h"

#include "model/ParameterTable.h"
#include "model/ParameterText.h"

#include <QLatin1StringView>
#include <QStringList>
#include <array>
#include <stdexcept>
#include <utility>

namespace {

// The names a mode has in a mapping file, in the enum's order.
constexpr std::array<std::pair<XControllerMode, const char*>, 4> ModeKeys{{
    {XControllerMode::Absolute, "absolute"},
    {XControllerMode::RelativeOffset, "relative"},
    {XControllerMode::RelativeTwosComplement, "twos-complement"},
    {XControllerMode::PickUp, "pick-up"},
}};

// Table rows that cannot be mapped are passed over, so their keys count as unknown. The two morph
// axes are looked up separately, through TargetRow.
const XParameterRow* RowOfKey(const QString& key) {
    for (const XParameterRow& row : ParameterTable()) {
        if (Mappable(row) && ParameterKey(row).compare(key, Qt::CaseInsensitive) == 0)
            return &row;
    }
    for (const int axis : {MorphAxisX, MorphAxisY}) {
        if (ParameterKey(*TargetRow(axis)).compare(key, Qt::CaseInsensitive) == 0)
            return TargetRow(axis);
    }
    return nullptr;
}

std::runtime_error LineError(int line, const QString& text) {
    // The text is inserted last, so a percent sign in it is not mistaken for a place marker.
    return std::runtime_error(
        QStringLiteral("Line %1 of the controller mappings: %2").arg(line).arg(text).toStdString());
}

// Both limits are allowed values; text that is not wholly a number fails like one out of range.
int Number(const QString& text, int min, int max, int line, const char* what) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < min || value > max)
        throw LineError(line, QStringLiteral("the %1 \"%2\" is not a number from %3 to %4.")
                                  .arg(QLatin1StringView(what), text)
                                  .arg(min)
                                  .arg(max));
    return value;
}

XControllerMode ModeOfKey(const QString& key, int line) {
    for (const auto& [mode, name] : ModeKeys) {
        if (key.compare(QLatin1StringView(name), Qt::CaseInsensitive) == 0)
            return mode;
    }
    throw LineError(line, QStringLiteral("the mode \"%1\" is none of absolute, relative, "
                                         "twos-complement, pick-up.")
                              .arg(key));
}

XControllerMapping ReadLine(const QStringList& fields, int line) {
    if (fields.size() != 4)
        throw LineError(line, QStringLiteral("a mapping has four fields: channel, controller, "
                                             "parameter and mode."));
    const XParameterRow* row = RowOfKey(fields[2]);
    if (!row)
        throw LineError(line, QStringLiteral("no parameter is called \"%1\".").arg(fields[2]));
    // The initializers run in order, so with several bad fields the channel is reported before the
    // controller and the mode. An unknown parameter has already been reported above.
    const XControllerMapping mapping{.Channel = Number(fields[0], 1, 16, line, "channel") - 1,
                                     .Number = Number(fields[1], 0, 127, line, "controller"),
                                     .Byte = row->Byte,
                                     .Mode = ModeOfKey(fields[3], line)};
    // Checked last because it needs both the number and the row: each can be valid while the pair
    // is not.
    if (!Learnable(mapping.Number, *row))
        throw LineError(line, QStringLiteral("controller %1 cannot move %2.")
                                  .arg(mapping.Number)
                                  .arg(RowCaption(row->Byte)));
    return mapping;
}

} // namespace

// These captions may contain blanks, so they cannot stand in for the ModeKeys names in a file,
// where a blank separates fields.
QString ModeCaption(XControllerMode mode) {
    switch (mode) {
    case XControllerMode::RelativeOffset:
        return QStringLiteral("relative");
    case XControllerMode::RelativeTwosComplement:
        return QStringLiteral("relative, two's complement");
    case XControllerMode::PickUp:
        return QStringLiteral("pick-up");
    default:
        return QStringLiteral("absolute");
    }
}

// Empty when the byte has no row.
QString RowCaption(int byte) {
    const XParameterRow* row = TargetRow(byte);
    if (!row)
        return {};
    const QString label = QLatin1StringView(row->Label);
    return row->Kind == XRowKind::Switch ? label + QStringLiteral(" on") : label;
}

QString DescribeMapping(const XControllerMapping& mapping) {
    QString text =
        QStringLiteral("controller %1 on channel %2").arg(mapping.Number).arg(mapping.Channel + 1);
    if (mapping.Mode != XControllerMode::Absolute)
        text += QStringLiteral(", ") + ModeCaption(mapping.Mode);
    return text;
}

QString MapText(const XControllerMap& map) {
    QString text = QStringLiteral("# channel controller parameter mode\n");
    for (const XControllerMapping& mapping : map.Mappings()) {
        const XParameterRow* row = TargetRow(mapping.Byte);
        // A mapping without a row has no key to write and is left out of the text.
        if (!row)
            continue;
        // The mode is used as an index, so ModeKeys has to keep the enum's order. A key must not
        // contain a blank, or ReadLine would count more than four fields.
        text += QStringLiteral("%1 %2 %3 %4\n")
                    .arg(mapping.Channel + 1)
                    .arg(mapping.Number)
                    .arg(ParameterKey(*row),
                         QLatin1StringView(ModeKeys[std::size_t(mapping.Mode)].second));
    }
    return text;
}

XControllerMap ReadMapText(const QString& text) {
    XControllerMap map;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int index = 0; index < lines.size(); ++index) {
        // Trimming also removes the carriage return of a Windows line end, which would otherwise
        // stick to the mode.
        const QString line = lines[index].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Skipped lines count in the line number too. The map is local, so an exception leaves the
        // caller no half-read one.
        map.Assign(ReadLine(line.split(QLatin1Char(' '), Qt::SkipEmptyParts), index + 1));
    }
    return map;
}
