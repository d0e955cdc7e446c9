/*
 * Measures how much two patches differ, byte by byte, and builds on that to list the largest
 * differences, put them into words and find a patch's nearest neighbours. Scales supplies the
 * weights, and ByteDistance turns each pair of bytes into a value from 0 to 1. PatchDistance and
 * LargestDifferences share both, so a ranking and its explanation rest on the same measure.
 */
#include "library/PatchDistance.h"

#include "model/ParameterText.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

// Per byte: the scale of a knob's difference, or 0 for a list or switch (equal or not).
struct XByteScale {
    std::array<double, PatchByteCount> Knob{};
    // Null for a byte that no parameter row describes.
    std::array<const XParameterRow*, PatchByteCount> Row{};
};

// Built once on first use and then shared. It keeps pointers to the rows from PatchRows, so those
// must stay in place while the program runs.
const XByteScale& Scales() {
    static const XByteScale scales = [] {
        XByteScale made;
        for (const XParameterRow* row : PatchRows()) {
            const auto byte = std::size_t(row->Byte);
            made.Row[byte] = row;
            // A knob with a single possible value keeps scale 0, which avoids a division by zero
            // and has it compared like a switch.
            if (row->Kind == XRowKind::Knob && row->Max > row->Min)
                made.Knob[byte] = 1.0 / double(row->Max - row->Min);
        }
        return made;
    }();
    return scales;
}

double ByteDistance(const XByteScale& scales, std::size_t byte, std::uint8_t first,
                    std::uint8_t second) {
    if (first == second)
        return 0;
    if (scales.Knob[byte] == 0)
        return 1;
    // For a knob from 0 to 10, the values 2 and 7 give 5 * 0.1 = 0.5. The cap matters for stored
    // bytes outside the row's range, which could otherwise exceed 1.
    return std::min(1.0, std::abs(int(first) - int(second)) * scales.Knob[byte]);
}

} // namespace

// Bytes without a row count too, with 1 when they differ, so the result lies between 0 and the
// number of bytes.
double PatchDistance(const XPatchData& first, const XPatchData& second) {
    const XByteScale& scales = Scales();
    double sum = 0;
    for (std::size_t byte = 0; byte < first.size(); ++byte)
        sum += ByteDistance(scales, byte, first[byte], second[byte]);
    return sum;
}

std::vector<XRowDifference> LargestDifferences(const XPatchData& patch, const XPatchData& other,
                                               std::size_t count) {
    const XByteScale& scales = Scales();
    std::vector<XRowDifference> differences;
    for (std::size_t byte = 0; byte < patch.size(); ++byte) {
        const double amount = ByteDistance(scales, byte, patch[byte], other[byte]);
        // A byte without a row has no label to show and is left out, although PatchDistance counts
        // it.
        if (amount > 0 && scales.Row[byte] != nullptr)
            differences.push_back({scales.Row[byte], amount});
    }
    // The stable sort keeps equal amounts in byte order.
    std::stable_sort(differences.begin(), differences.end(),
                     [](const XRowDifference& left, const XRowDifference& right) {
                         return left.Amount > right.Amount;
                     });
    if (differences.size() > count)
        differences.resize(count);
    return differences;
}

// Gives texts such as "Label 3→5", with the value from patch first. Pass the two patches in the
// order used for LargestDifferences; a switch is named by its Field instead of its Label.
QString DifferencesText(const std::vector<XRowDifference>& differences, const XPatchData& patch,
                        const XPatchData& other) {
    QStringList parts;
    for (const XRowDifference& difference : differences) {
        const auto byte = std::size_t(difference.Row->Byte);
        const QString label = difference.Row->Kind == XRowKind::Switch
                                  ? QLatin1String(difference.Row->Field)
                                  : QLatin1String(difference.Row->Label);
        parts.append(label + QLatin1Char(' ') + ParameterValueText(*difference.Row, patch[byte]) +
                     QChar(0x2192) + ParameterValueText(*difference.Row, other[byte]));
    }
    return parts.join(QStringLiteral(", "));
}

// The patch itself comes first and counts towards count, so a count of 3 gives it and its two
// nearest.
std::vector<XNearPatch> NearestPatches(std::span<const XPatchData> candidates, std::size_t self,
                                       std::size_t count) {
    if (self >= candidates.size() || count == 0)
        return {};
    const XPatchData& target = candidates[self];
    std::vector<XNearPatch> all;
    all.reserve(candidates.size());
    // Real distances are never negative, so -1 puts the patch itself ahead even of identical
    // copies with a lower index. It is set back to 0 at the end.
    for (std::size_t index = 0; index < candidates.size(); ++index)
        all.push_back({index, index == self ? -1.0 : PatchDistance(target, candidates[index])});
    // Breaking ties by index gives a fixed result, since partial_sort does not keep the order of
    // equal items.
    const auto nearer = [](const XNearPatch& left, const XNearPatch& right) {
        return left.Distance != right.Distance ? left.Distance < right.Distance
                                               : left.Index < right.Index;
    };
    const std::size_t kept = std::min(count, all.size());
    std::partial_sort(all.begin(), all.begin() + std::ptrdiff_t(kept), all.end(), nearer);
    all.resize(kept);
    // The check at the start ensures that at least one entry is left here.
    all.front().Distance = 0;
    return all;
}
