#include "librarywindow/XLibraryFilter.h"

#include "librarywindow/XLibraryModel.h"

XLibraryFilter::XLibraryFilter(XLibraryModel& source, QObject* owner)
    : QSortFilterProxyModel(owner), library(source) {
    setSourceModel(&source);
    setSortRole(XLibraryModel::SortRole);
}

void XLibraryFilter::SetQuery(const QString& text) {
    query = XLibraryQuery(text);
    invalidateFilter();
}

bool XLibraryFilter::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    if (const XLibraryPatch* patch = library.PatchAt(sourceRow))
        return query.Matches(*patch);
    return query.MatchesFile(library.FileAt(sourceRow));
}
