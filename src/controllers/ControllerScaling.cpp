#include "controllers/ControllerScaling.h"

#include "model/ParameterTable.h"

#include <algorithm>
#include <utility>

namespace {

// Whether a controller that went from Previous to Position has met Current on its way; Previous
// is -1 before the first message, when only meeting the value exactly counts.
bool Meets(int previous, int position, int current) {
    if (position == current)
        return true;
    return previous >= 0 && (previous < current) != (position < current);
}

int RelativeTarget(const XParameterRow& row, int step, int current) {
    if (row.Kind == XRowKind::Switch)
        return step > 0 ? row.Max : row.Min;
    return std::clamp(current + step, row.Min, row.Max);
}

// A row moved by anything else since the last message (another slot, the mouse) has to be
// caught again.
std::optional<int> PickUpTarget(XControllerMapping& mapping, const XParameterRow& row, int value,
                                int current) {
    const int position = AbsolutePosition(row, value);
    const int previous = std::exchange(mapping.LastPosition, position);
    if (mapping.Caught && previous != current)
        mapping.Caught = false;
    if (!mapping.Caught)
        mapping.Caught = Meets(previous, position, current);
    if (!mapping.Caught)
        return std::nullopt;
    return position;
}

} // namespace

int AbsolutePosition(const XParameterRow& row, int value) {
    value = std::clamp(value, 0, 127);
    switch (row.Kind) {
    case XRowKind::Switch:
        return value >= 64 ? row.Max : row.Min;
    case XRowKind::List: {
        const int entries = row.Max - row.Min + 1;
        return row.Min + value * entries / 128;
    }
    default:
        return row.Min + (value * (row.Max - row.Min) + 63) / 127;
    }
}

int RelativeStep(XControllerMode mode, int value) {
    switch (mode) {
    case XControllerMode::RelativeOffset:
        return value - 64;
    case XControllerMode::RelativeTwosComplement:
        return value < 64 ? value : value - 128;
    default:
        return 0;
    }
}

std::optional<int> ControlledValue(XControllerMapping& mapping, const XParameterRow& row, int value,
                                   int current) {
    mapping.LastValue = value;
    std::optional<int> target;
    switch (mapping.Mode) {
    case XControllerMode::Absolute:
        target = AbsolutePosition(row, value);
        break;
    case XControllerMode::PickUp:
        target = PickUpTarget(mapping, row, value, current);
        break;
    default:
        if (const int step = RelativeStep(mapping.Mode, value); step != 0)
            target = RelativeTarget(row, step, current);
        break;
    }
    if (target == current)
        return std::nullopt;
    return target;
}
