#pragma once

#include "library/XLibraryPatch.h"
#include "model/ParameterTable.h"

#include <QString>
#include <cstddef>
#include <span>
#include <vector>

// How far apart two sounds are: over every parameter row, a knob's difference scaled to its
// range (0 to 1), and 1 for a list or switch that differs; the sum. Names play no part.
double PatchDistance(const XPatchData& first, const XPatchData& second);

// One row in which two sounds differ, and by how much (0 to 1, as the distance counts it).
struct XRowDifference {
    const XParameterRow* Row = nullptr;
    double Amount = 0;
};
// The rows in which Other differs from Patch, the largest first (then in byte order), at most
// Count of them.
std::vector<XRowDifference> LargestDifferences(const XPatchData& patch, const XPatchData& other,
                                               std::size_t count = 3);
// "Tone 10→50, Split Low→Layer": the rows of Differences with Patch's value and Other's.
QString DifferencesText(const std::vector<XRowDifference>& differences, const XPatchData& patch,
                        const XPatchData& other);

struct XNearPatch {
    std::size_t Index = 0; // into the candidates
    double Distance = 0;
};
// The Count candidates nearest to Candidates[Self], nearest first: Self itself, then by
// distance, then in the candidates' order.
std::vector<XNearPatch> NearestPatches(std::span<const XPatchData> candidates, std::size_t self,
                                       std::size_t count = 10);
