/*
 * Turns patch bytes into readable text and lays a whole patch out in aligned columns. Column
 * widths are measured over the parameter table, not over one patch, so every patch gets the same
 * layout. PatchLines then fills lines cell by cell and takes each value from ValueText.
 */
#include "PatchText.h"

#include <QLatin1StringView>
#include <algorithm>

namespace {

constexpr int LineWidth = 100;
constexpr int Gap = 2;
const QString Indent = QStringLiteral("    ");

QString WithoutTrailingBlanks(QString text) {
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

// The table keeps a list's entries in one string, parted by carriage returns.
QStringList Entries(const XParameterRow& row) {
    return QString::fromLatin1(row.Items).split(QLatin1Char('\r'));
}

struct XColumnWidths {
    qsizetype Group = 0;
    qsizetype Label = 0;
    qsizetype Value = 0;
};

// Wide enough for every label and every text a value can have, so that all patches line up.
XColumnWidths MeasureColumns() {
    XColumnWidths widths;
    for (const XParameterRow* row : PatchRows()) {
        widths.Group = std::max(widths.Group, qsizetype(qstrlen(row->Group)) + Gap);
        widths.Label = std::max(widths.Label, qsizetype(qstrlen(row->Label)) + Gap);
        // Three characters also hold "off" and any byte that a list has no entry for.
        qsizetype value = 3; // "127"
        if (row->Kind == XRowKind::List) {
            for (const QString& entry : Entries(*row))
                value = std::max(value, entry.size());
        }
        widths.Value = std::max(widths.Value, value + Gap);
    }
    return widths;
}

} // namespace

QString ValueText(const XParameterRow& row, std::uint8_t value) {
    if (row.Kind == XRowKind::Switch && (value == row.Min || value == row.Max))
        return value == row.Max ? QStringLiteral("on") : QStringLiteral("off");
    // Entries count from Min: with Min 1, the value 3 picks entries[2]. The size is tested as
    // well, since a range may be wider than its list.
    if (row.Kind == XRowKind::List && value >= row.Min && value <= row.Max) {
        const QStringList entries = Entries(row);
        if (value - row.Min < entries.size())
            return entries[value - row.Min];
    }
    return QString::number(value);
}

QStringList PatchLines(const XPatch& patch, int index) {
    static const XColumnWidths widths = MeasureColumns();
    const qsizetype lead = Indent.size() + widths.Group;
    const qsizetype cell = widths.Label + widths.Value;
    // The last cell's gap is trimmed, so it may hang over the edge: with lead 16 and cell 43, 86 /
    // 43 gives 2 cells, which end at exactly 100. At least 1, because with 0 the test for a full
    // line would never stop a group.
    const qsizetype perLine = std::max<qsizetype>(1, (LineWidth - lead + Gap) / cell);

    QStringList lines{SlotName(index) + QStringLiteral("  ") + patch.Name};
    QString line;
    QLatin1StringView group;
    qsizetype cells = 0;
    auto finish = [&] {
        if (cells > 0)
            lines << Indent + WithoutTrailingBlanks(line);
        line.clear();
        cells = 0;
    };
    for (const XParameterRow* row : PatchRows()) {
        if (group != QLatin1StringView(row->Group) || cells == perLine) {
            // Taken before group is overwritten; a continued line gets blanks in place of the
            // heading.
            const bool newGroup = group != QLatin1StringView(row->Group);
            finish();
            group = QLatin1StringView(row->Group);
            line = (newGroup ? QString(group) : QString()).leftJustified(widths.Group);
        }
        line += QString::fromLatin1(row->Label).leftJustified(widths.Label);
        line += ValueText(*row, patch.Data[row->Byte]).leftJustified(widths.Value);
        ++cells;
    }
    // The loop only finishes a line when the next one starts, so the last is still open here.
    finish();
    return lines;
}
