#pragma once

#include "model/XPatch.h"

#include <QByteArray>
#include <array>
#include <cstdint>
#include <vector>

// A bank from library patches: Patches in slots A1 onwards, in order (at most twelve), every
// other slot at its defaults.
std::array<XPatch, PatchCount> BankFromPatches(const std::vector<XPatch>& patches);

// The sound dumps of Patches one after another, numbered 0 onwards as the slots they would
// take (at most twelve), for Device ID DeviceId: a .syx that an import reads back in order.
QByteArray SoundDumps(const std::vector<XPatch>& patches, std::int32_t deviceId = 0);
