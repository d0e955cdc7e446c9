/*
 * Names bank slots and resets a patch to its defaults under its slot's name.
 */
#include "model/XPatch.h"

QString SlotName(int index) {
    // Index 6 gives B3: 6 / 4 is 1, 6 % 4 is 2. There is no terminator, hence the explicit length.
    const char name[2] = {static_cast<char>('A' + index / 4), static_cast<char>('1' + index % 4)};
    return QString::fromLatin1(name, 2);
}

void ResetPatch(XPatch& patch, int index) {
    // Zeroes the bytes not set below.
    patch = XPatch{};
    patch.Ensemble() = 1;
    patch.EnsembleOn() = 1;
    patch.Crescendo() = 32;
    patch.Release() = 64;
    patch.Split() = 1;
    patch.SplitKey() = 60;
    patch.Envelope() = 1;
    patch.Decay() = 64;
    patch.Name = SlotName(index);
}
