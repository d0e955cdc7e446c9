#pragma once

#include <QString>

class QTableView;

// A list beside the library's own, as the memories and the similar patches show: whole rows
// chosen, nothing edited, Tab leaving it, named Name for screen readers.
void SetUpSideTable(QTableView& table, const QString& name);
