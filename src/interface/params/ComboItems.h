#pragma once

#include <QString>
#include <cstdint>
#include <vector>

// One entry of a list parameter: the text shown and the parameter value it stands for.
struct TComboItem {
    QString Text;
    std::int32_t Value = 0;

    bool operator==(const TComboItem&) const = default;
};

using TComboItems = std::vector<TComboItem>;

// Splits ItemText at CR, LF or CR LF (a final line break adds no line); each line's value is its
// index.
TComboItems SplitComboItems(const QString& ItemText);

// The item markup, line by line: "_" lines and empty lines go; a leading "-" is dropped, or the
// line goes with HideDashed; "#" starts a value mark ("#10" numbers on from 10, "#+3" is base
// plus 3, "#@" moves the base to the line's own position), and "\#" keeps a literal "#". A mark
// whose number is not an integer raises the conversion error.
TComboItems ApplyComboMarkup(const TComboItems& Lines, bool HideDashed);

// Orders items by text in the system's collation, ignoring case; values travel with their texts.
void SortComboItems(TComboItems& Items);

// Position of the first item whose value is Value, or -1.
int FindComboValue(const TComboItems& Items, std::int32_t Value);
