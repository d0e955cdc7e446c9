#pragma once

#include "controllers/XControllerMap.h"

#include <QString>

// What a mapping's mode is called where the user reads it: "absolute", "relative",
// "relative, two's complement", "pick-up".
QString ModeCaption(XControllerMode mode);

// The row's own caption for a patch byte, as the window labels it ("Registration"; the switch
// of byte 3 is "Ensemble on").
QString RowCaption(int byte);

// How a mapped row describes its controller: "controller 21 on channel 1, pick-up"; the
// absolute mode, the usual one, is left unsaid.
QString DescribeMapping(const XControllerMapping& mapping);

// A map as a small text file that carries a controller's layout to another machine, one mapping
// a line: channel (1 to 16), controller number, the row's bank file key, mode.
//     # channel controller parameter mode
//     1 21 Strings.Registration pick-up
QString MapText(const XControllerMap& map);

// Reads what MapText wrote; blank lines and lines starting with '#' are skipped. Raises
// std::runtime_error naming the first bad line.
XControllerMap ReadMapText(const QString& text);
