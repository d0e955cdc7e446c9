/*
 * Names the slots and gives a patch its starting values.
 */
#include "editor/model/XPatch.h"

QString SlotName(int Index) {
    // Index 6 gives B3: 6 / 4 = 1 picks the letter and 6 % 4 = 2 the digit.
    const char Name[2] = {static_cast<char>('A' + Index / 4), static_cast<char>('1' + Index % 4)};
    return QString::fromLatin1(Name, 2);
}

void ResetPatch(XPatch& Patch, int Index) {
    Patch = XPatch{};
    Patch.Ensemble = 1;
    Patch.EnsembleOn = 1;
    Patch.Crescendo = 32;
    Patch.Release = 64;
    Patch.Split = 1;
    Patch.SplitKey = 60;
    Patch.Envelope = 1;
    Patch.Decay = 64;
    Patch.Name = SlotName(Index);
}
