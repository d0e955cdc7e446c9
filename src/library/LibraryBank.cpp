/*
 * Turns a list of library patches into a full bank or into a run of sound dumps, taking them in
 * order and ignoring those past PatchCount.
 */
#include "library/LibraryBank.h"

#include "model/SoundDump.h"

#include <algorithm>

std::array<XPatch, PatchCount> BankFromPatches(const std::vector<XPatch>& patches) {
    std::array<XPatch, PatchCount> bank;
    for (int slot = 0; slot < PatchCount; ++slot) {
        XPatch& patch = bank[std::size_t(slot)];
        if (std::size_t(slot) < patches.size())
            patch = patches[std::size_t(slot)];
        else
            ResetPatch(patch, slot);
    }
    return bank;
}

QByteArray SoundDumps(const std::vector<XPatch>& patches, std::int32_t deviceId) {
    QByteArray dumps;
    // The cap keeps every slot number given to BuildDump below PatchCount; an empty list gives an
    // empty result.
    const std::size_t count = std::min(patches.size(), std::size_t(PatchCount));
    for (std::size_t slot = 0; slot < count; ++slot) {
        const std::vector<std::uint8_t> dump = BuildDump(patches[slot], int(slot), deviceId);
        dumps.append(reinterpret_cast<const char*>(dump.data()), qsizetype(dump.size()));
    }
    return dumps;
}
