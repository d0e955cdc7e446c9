#include "explore/core/ExploreOperators.h"

#include "model/ParameterTable.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// The rows that hold a patch byte: a knob is a range, a list or switch a set of entries.
struct XByteRow {
    int Byte = 0;
    int Min = 0;
    int Max = 0;
    bool Range = false;
};

const std::vector<XByteRow>& ByteRows() {
    static const std::vector<XByteRow> rows = [] {
        std::vector<XByteRow> found;
        for (const XParameterRow& row : ParameterTable()) {
            if (row.Byte >= 0)
                found.push_back({row.Byte, row.Min, row.Max, row.Kind == XRowKind::Knob});
        }
        return found;
    }();
    return rows;
}

// Numerator / Denominator (above 0) with halves away from zero, in whole numbers so that every
// machine rounds alike.
std::int64_t RoundedDivide(std::int64_t numerator, std::int64_t denominator) {
    const std::int64_t half = denominator / 2;
    return numerator >= 0 ? (numerator + half) / denominator : -((-numerator + half) / denominator);
}

int Clamped(const XByteRow& row, std::int64_t value) {
    return int(std::clamp<std::int64_t>(value, row.Min, row.Max));
}

// Folds a value that a step carried past an end of the range back into it, as a mirror would,
// so that the ends are not reached more often than the values between them.
int Reflected(const XByteRow& row, std::int64_t value) {
    const std::int64_t width = row.Max - row.Min;
    if (width == 0)
        return row.Min;
    const std::int64_t period = 2 * width;
    std::int64_t offset = (value - row.Min) % period;
    if (offset < 0)
        offset += period;
    return int(row.Min + (offset <= width ? offset : period - offset));
}

int Entry(const XByteRow& row, XExploreRandom& random) {
    return row.Min + int(random.Below(std::uint32_t(row.Max - row.Min + 1)));
}

int MutatedValue(const XByteRow& row, int value, int strength, XExploreRandom& random) {
    if (!row.Range)
        return Entry(row, random);
    if (strength >= 100)
        return Entry(row, random);
    const std::int64_t width = row.Max - row.Min;
    const std::int64_t draw = random.Normal();
    // The spread is Strength / 200 of the range: a quarter of it at 50 %.
    std::int64_t step = RoundedDivide(draw * width * strength, 200 * XExploreRandom::NormalScale);
    if (step == 0)
        step = draw >= 0 ? 1 : -1;
    return Reflected(row, std::int64_t(Clamped(row, value)) + step);
}

// Runs Change on every unlocked row of a copy of Patch; the locked rows keep their bytes.
template <typename Change>
XPatch ForEachUnlocked(const XPatch& patch, const XRowLocks& locks, Change change) {
    XPatch result = patch;
    for (const XByteRow& row : ByteRows()) {
        const int value = change(row, int(patch.Data[std::size_t(row.Byte)]));
        if (!locks.test(std::size_t(row.Byte)))
            result.Data[std::size_t(row.Byte)] = std::uint8_t(Clamped(row, value));
    }
    return result;
}

} // namespace

// Every row draws its numbers, locked or not, so that locking one row leaves the others' results.
XPatch Mutate(const XPatch& patch, const XRowLocks& locks, int strength, XExploreRandom& random) {
    strength = std::clamp(strength, 1, 100);
    return ForEachUnlocked(patch, locks, [&](const XByteRow& row, int value) {
        const bool changes = int(random.Below(100)) < strength;
        const int moved = MutatedValue(row, value, strength, random);
        return changes ? moved : value;
    });
}

XPatch Randomize(const XPatch& patch, const XRowLocks& locks, XExploreRandom& random) {
    return Mutate(patch, locks, 100, random);
}

XPatch Nudge(const XPatch& patch, const XPatch& target, const XRowLocks& locks, int weight) {
    weight = std::clamp(weight, -100, 100);
    return ForEachUnlocked(patch, locks, [&](const XByteRow& row, int value) {
        const int goal = target.Data[std::size_t(row.Byte)];
        if (!row.Range)
            return weight >= 50 ? goal : value;
        return int(value + RoundedDivide(std::int64_t(goal - value) * weight, 100));
    });
}

XPatch Merge(const XPatch& patch, const XPatch& target, const XRowLocks& locks, int percent,
             XExploreRandom& random) {
    percent = std::clamp(percent, 1, 100);
    return ForEachUnlocked(patch, locks, [&](const XByteRow& row, int value) {
        const int other = target.Data[std::size_t(row.Byte)];
        if (!row.Range)
            return int(random.Below(100)) < percent ? other : value;
        const int end = int(value + RoundedDivide(std::int64_t(other - value) * percent, 100));
        return std::min(value, end) + int(random.Below(std::uint32_t(std::abs(end - value) + 1)));
    });
}

XPatch Morph(std::span<const XPatch> corners, std::span<const std::int64_t> weights,
             const XRowLocks& locks) {
    const std::size_t count = std::min(corners.size(), weights.size());
    std::int64_t total = 0;
    std::size_t heaviest = 0;
    for (std::size_t corner = 0; corner < count; ++corner) {
        total += weights[corner];
        if (weights[corner] > weights[heaviest])
            heaviest = corner;
    }
    if (count == 0 || total <= 0)
        return corners.empty() ? XPatch{} : corners.front();
    return ForEachUnlocked(corners.front(), locks, [&](const XByteRow& row, int) {
        const auto byte = std::size_t(row.Byte);
        if (!row.Range)
            return int(corners[heaviest].Data[byte]);
        std::int64_t sum = 0;
        for (std::size_t corner = 0; corner < count; ++corner)
            sum += weights[corner] * Clamped(row, corners[corner].Data[byte]);
        return int(RoundedDivide(sum, total));
    });
}

std::array<std::int64_t, 4> PadWeights(int x, int y, int scale) {
    const std::int64_t right = std::clamp(x, 0, scale);
    const std::int64_t down = std::clamp(y, 0, scale);
    const std::int64_t left = scale - right;
    const std::int64_t up = scale - down;
    return {left * up, right * up, left * down, right * down};
}
