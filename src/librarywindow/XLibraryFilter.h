#pragma once

#include "library/XLibraryQuery.h"

#include <QSortFilterProxyModel>

class XLibraryModel;

// The library's rows as the search field narrows them, sorted by the column the user chose. A
// file that did not read stays in view while it matches the search's words by its path.
class XLibraryFilter : public QSortFilterProxyModel {
public:
    explicit XLibraryFilter(XLibraryModel& source, QObject* owner = nullptr);

    void SetQuery(const QString& text);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    XLibraryModel& library;
    XLibraryQuery query;
};
