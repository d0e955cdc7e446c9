/*
 * Makes patterned banks and moves them to and from files through XSynthesizer, which needs
 * PatchFile set before it saves or loads.
 */
#include "TestBanks.h"

#include "model/ParameterTable.h"
#include "model/SoundDump.h"
#include "model/XSynthesizer.h"

TestBank VariedBank(int seed) {
    TestBank patches;
    for (int index = 0; index < PatchCount; ++index) {
        ResetPatch(patches[index], index);
        for (const XParameterRow& row : ParameterTable()) {
            // With Min 1, Max 4, seed 5, index 2 and Byte 4, the sum 31 leaves 3 modulo 4, giving
            // 4.
            if (row.Byte >= 0)
                patches[index].Data[row.Byte] = std::uint8_t(
                    row.Min + (seed + index * 7 + row.Byte * 3) % (row.Max - row.Min + 1));
        }
    }
    return patches;
}

void WriteBank(const QString& path, const TestBank& patches) {
    XSynthesizer synthesizer;
    synthesizer.PatchFile = path;
    synthesizer.Patches = patches;
    synthesizer.SaveBank();
}

TestBank ReadBank(const QString& path) {
    XSynthesizer synthesizer;
    synthesizer.PatchFile = path;
    synthesizer.LoadBank();
    return synthesizer.Patches;
}
