/*
 * Applies one set of view options to a caller's table and keeps no state; text stays on one line
 * and the last column takes the spare width.
 */
#include "librarywindow/SideTable.h"

#include <QHeaderView>
#include <QTableView>

void SetUpSideTable(QTableView& table, const QString& name) {
    table.setAccessibleName(name);
    table.setSelectionBehavior(QAbstractItemView::SelectRows);
    table.setSelectionMode(QAbstractItemView::SingleSelection);
    table.setEditTriggers(QAbstractItemView::NoEditTriggers);
    table.setTabKeyNavigation(false);
    table.setWordWrap(false);
    table.verticalHeader()->setVisible(false);
    table.horizontalHeader()->setStretchLastSection(true);
}
