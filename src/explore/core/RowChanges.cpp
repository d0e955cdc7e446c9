/*
 * Compares, prints and locks patch rows, walking PatchRows() each time a list is built or a name
 * looked up. A change carries a pointer to its table row, through which ChangeText gets the key
 * and the value texts. LocksNamed accepts the keys that LockedKeys writes, so a saved lock set can
 * be read back.
 */
#include "explore/core/RowChanges.h"

#include "model/ParameterText.h"

#include <QLatin1StringView>

std::vector<XRowChange> ChangedRows(const XPatch& before, const XPatch& after) {
    std::vector<XRowChange> changes;
    for (const XParameterRow* row : PatchRows()) {
        const auto byte = std::size_t(row->Byte);
        if (before.Data[byte] != after.Data[byte])
            changes.push_back({row, before.Data[byte], after.Data[byte]});
    }
    return changes;
}

QString ChangeText(const XRowChange& change) {
    return ParameterKey(*change.Row) + QStringLiteral(": ") +
           ParameterValueText(*change.Row, change.Before) + QStringLiteral(" -> ") +
           ParameterValueText(*change.Row, change.After);
}

XRowLocks LocksNamed(const QStringList& names, QString& unknown) {
    XRowLocks locks;
    for (const QString& name : names) {
        bool found = false;
        for (const XParameterRow* row : PatchRows()) {
            // The search goes on after a match, because rows that share a label must all be
            // locked.
            if (name.compare(QLatin1StringView(row->Label), Qt::CaseInsensitive) == 0 ||
                name.compare(ParameterKey(*row), Qt::CaseInsensitive) == 0) {
                locks.set(std::size_t(row->Byte));
                found = true;
            }
        }
        if (!found) {
            // Written only on failure, so pass it in empty to tell an unknown name from an empty
            // list.
            unknown = name;
            return {};
        }
    }
    return locks;
}

QStringList LockedKeys(const XRowLocks& locks) {
    QStringList keys;
    for (const XParameterRow* row : PatchRows()) {
        if (locks.test(std::size_t(row->Byte)))
            keys << ParameterKey(*row);
    }
    return keys;
}
