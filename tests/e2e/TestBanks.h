#pragma once

#include "model/XPatch.h"

#include <QString>
#include <array>

// Banks that the end-to-end tests give the editor and the emulator, as bank files.
using TestBank = std::array<XPatch, PatchCount>;

// Twelve patches whose every value lies in its row's range and differs from slot to slot and
// from one Seed to the next.
TestBank VariedBank(int seed);
void WriteBank(const QString& path, const TestBank& patches);
TestBank ReadBank(const QString& path);
