#include "controllers/XControllerMapping.h"

#include "model/ParameterTable.h"

namespace {

// Bank select, data entry and the parameter numbers choose what other messages mean, and 120 to
// 127 are channel mode messages: none of them is a knob.
bool Reserved(int number) {
    return number == 0 || number == 32 || number == 6 || number == 38 ||
           (number >= 96 && number <= 101) || number >= 120;
}

bool Pedal(int number) {
    return number >= 64 && number <= 69;
}

constexpr XParameterRow AxisRow(int byte, const char* label, const char* field) {
    return {.Kind = XRowKind::Knob,
            .Label = label,
            .Byte = byte,
            .Max = 127,
            .Group = "Explore",
            .Field = field};
}

constexpr XParameterRow AxisRows[]{AxisRow(MorphAxisX, "Morph across", "MorphX"),
                                   AxisRow(MorphAxisY, "Morph down", "MorphY")};

} // namespace

bool IsMorphAxis(int byte) {
    return byte == MorphAxisX || byte == MorphAxisY;
}

const XParameterRow* TargetRow(int byte) {
    for (const XParameterRow& row : AxisRows) {
        if (row.Byte == byte)
            return &row;
    }
    for (const XParameterRow& row : ParameterTable()) {
        if (row.Byte == byte && byte >= 0)
            return &row;
    }
    return nullptr;
}

bool Mappable(const XParameterRow& row) {
    return row.Byte >= 0 && row.Setting == XDeviceSetting::None &&
           (row.Kind == XRowKind::Knob || row.Kind == XRowKind::List ||
            row.Kind == XRowKind::Switch);
}

bool Learnable(int number, const XParameterRow& row) {
    if (number < 0 || number > 127 || !Mappable(row) || Reserved(number))
        return false;
    return !Pedal(number) || row.Kind == XRowKind::Switch;
}
