#pragma once

#include <cstdint>

struct XParameterRow;

// How a controller's value moves its row.
enum class XControllerMode {
    // The controller's position is the row's value.
    Absolute,
    // Each message moves the row by its distance from 64: 65 is one step up, 63 one down.
    RelativeOffset,
    // Each message moves the row by its value read as a seven-bit two's complement number:
    // 1 is one step up, 127 one down.
    RelativeTwosComplement,
    // Absolute, but the row waits until the controller's position has crossed its value, so that
    // a knob that stands elsewhere never makes the sound jump.
    PickUp,
};

// One controller of the thru input mapped onto one patch row.
struct XControllerMapping {
    int Channel = 0; // 0..15
    int Number = 0;  // 0..127
    // The patch byte of the row it moves, or one of the Explore window's morph axes.
    int Byte = -1;
    XControllerMode Mode = XControllerMode::Absolute;
    // The last value that arrived, -1 before the first.
    int LastValue = -1;
    // Pick-up only: whether the controller has caught the row's value and moves it.
    bool Caught = false;
    // Pick-up only: the row value that the last message stood for, -1 before the first.
    int LastPosition = -1;
};

// The two axes of the Explore window's morph pad, which a controller moves as it moves a knob
// row from 0 to 127; they are no patch byte.
inline constexpr int MorphAxisX = 100;
inline constexpr int MorphAxisY = 101;

// The row of the parameter table that edits patch byte Byte, or the row that stands for a morph
// axis; nullptr for none.
const XParameterRow* TargetRow(int byte);
bool IsMorphAxis(int byte);

// Whether Row can be moved by a controller: a knob, list or switch of the patch.
bool Mappable(const XParameterRow& row);

// Whether controller Number may be learned onto Row. Bank select, data entry, parameter numbers
// and channel mode messages never are; the pedals (64 to 69) are switches and go only onto a
// switch row.
bool Learnable(int number, const XParameterRow& row);
