#include "explore/core/RowChanges.h"

#include "model/ParameterText.h"

#include <QLatin1StringView>

const std::vector<const XParameterRow*>& ExploreRows() {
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

std::vector<XRowChange> ChangedRows(const XPatch& before, const XPatch& after) {
    std::vector<XRowChange> changes;
    for (const XParameterRow* row : ExploreRows()) {
        const auto byte = std::size_t(row->Byte);
        if (before.Data[byte] != after.Data[byte])
            changes.push_back({row, before.Data[byte], after.Data[byte]});
    }
    return changes;
}

QString RowKey(const XParameterRow& row) {
    return QLatin1StringView(row.Group) + QLatin1Char('.') + QLatin1StringView(row.Field);
}

QString ChangeText(const XRowChange& change) {
    return RowKey(*change.Row) + QStringLiteral(": ") +
           ParameterValueText(*change.Row, change.Before) + QStringLiteral(" -> ") +
           ParameterValueText(*change.Row, change.After);
}

XRowLocks LocksNamed(const QStringList& names, QString& unknown) {
    XRowLocks locks;
    for (const QString& name : names) {
        bool found = false;
        for (const XParameterRow* row : ExploreRows()) {
            if (name.compare(QLatin1StringView(row->Label), Qt::CaseInsensitive) == 0 ||
                name.compare(RowKey(*row), Qt::CaseInsensitive) == 0) {
                locks.set(std::size_t(row->Byte));
                found = true;
            }
        }
        if (!found) {
            unknown = name;
            return {};
        }
    }
    return locks;
}

QStringList LockedKeys(const XRowLocks& locks) {
    QStringList keys;
    for (const XParameterRow* row : ExploreRows()) {
        if (locks.test(std::size_t(row->Byte)))
            keys << RowKey(*row);
    }
    return keys;
}
