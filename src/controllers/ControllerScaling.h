#pragma once

#include "controllers/XControllerMapping.h"

#include <optional>

// The row value that controller value Value (0..127) stands for in absolute terms: a range
// row spreads 0..127 over its range, a list row gives each entry an equal band of 0..127 and
// a switch row is on from 64.
int AbsolutePosition(const XParameterRow& row, int value);

// The signed step that a relative controller's Value asks for; 0 for an absolute mode.
int RelativeStep(XControllerMode mode, int value);

// The new value of Row, now at Current, after Value arrived on Mapping, whose state it updates;
// empty when the row is not to move (a relative step of 0, a pick-up that has not caught the
// row yet, a value the row already has).
std::optional<int> ControlledValue(XControllerMapping& mapping, const XParameterRow& row, int value,
                                   int current);
