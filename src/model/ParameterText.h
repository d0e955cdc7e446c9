#pragma once

#include "model/ParameterTable.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

// A patch byte as a musician reads it: a list's entry name ("Both"), a switch's "on" or "off",
// a knob's number. A value past a list's entries is shown as its number.
QString ParameterValueText(const XParameterRow& row, std::uint8_t value);

// The entries of a list row in value order; empty for other rows.
QStringList ParameterEntries(const XParameterRow& row);

// The rows of the parameter table that hold a patch byte, in table order.
const std::vector<const XParameterRow*>& PatchRows();

// "Strings.Octave": the row's key in a bank file, one name for each patch byte.
QString ParameterKey(const XParameterRow& row);

// The patch rows labelled Label, compared without letter case, in table order: "Ensemble" names
// both the switch and the list.
std::vector<const XParameterRow*> PatchRowsNamed(const QString& label);
