#pragma once

#include "interface/controls/XCombo.h"

#include <QList>
#include <QString>
#include <cstdint>

// The entries of a list parameter, in the order shown.
using TComboItems = QList<XComboItem>;

// Splits ItemText at CR, LF or CR LF (a final line break adds no line); each line's value is its
// index.
TComboItems SplitComboItems(const QString& itemText);

// The item markup, line by line: "_" lines and empty lines go; a leading "-" is dropped, or the
// line goes with HideDashed; "#" starts a value mark ("#10" numbers on from 10, "#+3" is base
// plus 3, "#@" moves the base to the line's own position), and "\#" keeps a literal "#". A mark
// whose number is not an integer raises the conversion error.
TComboItems ApplyComboMarkup(const TComboItems& lines, bool hideDashed);

// Orders items by text in the system's collation, ignoring case; values travel with their texts.
void SortComboItems(TComboItems& items);

// Position of the first item whose value is Value, or -1.
int FindComboValue(const TComboItems& items, std::int32_t value);
