/*
 * Turns table rows and patch byte values into text, and finds rows by label. The functions work
 * from the constant table behind ParameterTable, so the row pointers they hand out stay valid
 * while the program runs.
 */
#include "model/ParameterText.h"

#include <QLatin1StringView>

QStringList ParameterEntries(const XParameterRow& row) {
    if (row.Kind != XRowKind::List || row.Items == nullptr)
        return {};
    return QString::fromLatin1(row.Items).split(QLatin1Char('\r'));
}

QString ParameterValueText(const XParameterRow& row, std::uint8_t value) {
    if (row.Kind == XRowKind::Switch)
        return value == row.Max ? QStringLiteral("on") : QStringLiteral("off");
    // Knobs, and lists without Items, give no entries here and so fall through to the plain
    // number. For Octave, value 1 gives "Both" and value 5 gives "5".
    const QStringList entries = ParameterEntries(row);
    const int position = int(value) - row.Min;
    if (position >= 0 && position < entries.size())
        return entries[position];
    return QString::number(value);
}

std::vector<const XParameterRow*> PatchRowsNamed(const QString& label) {
    std::vector<const XParameterRow*> rows;
    for (const XParameterRow& row : ParameterTable()) {
        if (row.Byte >= 0 && label.compare(QLatin1String(row.Label), Qt::CaseInsensitive) == 0)
            rows.push_back(&row);
    }
    return rows;
}

const std::vector<const XParameterRow*>& PatchRows() {
    static const std::vector<const XParameterRow*> rows = [] {
        std::vector<const XParameterRow*> found;
        for (const XParameterRow& row : ParameterTable()) {
            if (row.Byte >= 0)
                found.push_back(&row);
        }
        return found;
    }();
    return rows;
}

// Must join the parts just as MakeBankKeys does, or the two would name the same byte differently.
QString ParameterKey(const XParameterRow& row) {
    return QLatin1StringView(row.Group) + QLatin1Char('.') + QLatin1StringView(row.Field);
}
