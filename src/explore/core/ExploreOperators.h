#pragma once

#include "explore/core/XExploreRandom.h"
#include "model/XPatch.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <span>

// Locked patch rows by their byte: no explore operator changes a locked byte.
using XRowLocks = std::bitset<PatchByteCount>;

// The explore operators. Each answers a copy of its first patch in which only the unlocked
// parameter bytes may differ: the name stays, and every unlocked byte ends within its row's
// range (a byte that came in out of range is brought back into it). Percentages outside their
// range are taken as the nearest bound.

// Each unlocked row changes with the probability Strength % (1..100); a knob moves by a normal
// draw whose spread grows with the strength, a list or switch jumps to an entry. At 100 % a knob
// is uniform over its range.
XPatch Mutate(const XPatch& patch, const XRowLocks& locks, int strength, XExploreRandom& random);
XPatch Randomize(const XPatch& patch, const XRowLocks& locks, XExploreRandom& random);

// Moves each knob the Weight % (-100..100) of the way toward Target's value, away from it when
// negative; a list or switch takes Target's entry from a weight of 50 % up.
XPatch Nudge(const XPatch& patch, const XPatch& target, const XRowLocks& locks, int weight);

// Recombines with Target at Percent (1..100): a knob lands anywhere between its own value and
// the point Percent % of the way to Target's, a list or switch takes Target's entry with the
// probability Percent %.
XPatch Merge(const XPatch& patch, const XPatch& target, const XRowLocks& locks, int percent,
             XExploreRandom& random);

// The weighted mix of up to four corners (weights not negative, at least one above 0): a knob
// is the rounded weighted mean, a list or switch takes the entry of the corner with the largest
// weight (the first of equals). The result keeps the first corner's name and locked bytes.
XPatch Morph(std::span<const XPatch> corners, std::span<const std::int64_t> weights,
             const XRowLocks& locks);

// The four corner weights of a point on the morph pad, X and Y from 0 to Scale: the first corner
// sits at (0, 0), the second at (Scale, 0), the third at (0, Scale), the fourth at (Scale, Scale).
std::array<std::int64_t, 4> PadWeights(int x, int y, int scale);
