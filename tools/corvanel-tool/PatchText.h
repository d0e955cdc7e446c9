#pragma once

#include "model/ParameterTable.h"
#include "model/ParameterText.h"
#include "model/XPatch.h"

#include <QStringList>
#include <vector>

// A patch byte as the editor shows it: a list entry by its name, a switch as "on" or "off", a
// knob as its number. A byte a list or switch has no text for is shown as its number.
QString ValueText(const XParameterRow& row, std::uint8_t value);

// The patch as lines that fit 100 characters: the slot and the name, then every parameter by
// its label and value in columns under its section.
QStringList PatchLines(const XPatch& patch, int index);
