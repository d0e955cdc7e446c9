#pragma once

#include "explore/core/ExploreOperators.h"
#include "model/ParameterTable.h"
#include "model/ParameterText.h"
#include "model/XPatch.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

// One patch row an operator changed.
struct XRowChange {
    const XParameterRow* Row = nullptr;
    std::uint8_t Before = 0;
    std::uint8_t After = 0;
};

// The rows whose byte differs between the two patches, in table order.
std::vector<XRowChange> ChangedRows(const XPatch& before, const XPatch& after);

// "Strings.Octave: Base -> Both": the row by its bank file key, the values as the editor shows
// them.
QString ChangeText(const XRowChange& change);

// The locks of rows named by their label (as the window and `show` print it; "Ensemble" names
// both of its rows) or by their key, in any letter case. Unknown gets the first name that
// names no row, and the answer is then empty.
XRowLocks LocksNamed(const QStringList& names, QString& unknown);

// The keys of the locked rows, in table order, as the settings store keeps them.
QStringList LockedKeys(const XRowLocks& locks);
