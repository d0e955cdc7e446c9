/*
 * Checks the distance between two patches and the two things built on it, the list of nearest
 * patches and the naming of the largest differences. Each sound is made by Changed, which applies
 * one small edit to a common starting patch, so every expected distance can be worked out from the
 * edit alone. A knob adds its change divided by 127, while a list or switch adds 1 if it differs
 * at all.
 */
#include "library/PatchDistance.h"

#include "model/XPatch.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// The four values are zeroed after the reset so that edits such as += 40 start from a known place.
// Without this, the expected distances and texts like "Tone 0" would depend on the defaults.
XPatchData Changed(const std::function<void(XPatch&)>& change) {
    XPatch patch;
    ResetPatch(patch, 0);
    patch.Split() = 0;
    patch.Octave() = 0;
    patch.Tone() = 0;
    patch.Reverb() = 0;
    change(patch);
    return PatchData(patch);
}

const XPatchData Base = Changed([](XPatch&) {});

// Distances of separate parameters add up: 32 on Tone and 64 on Phaser give 32/127 + 64/127 =
// 96/127. Split counts 1 whether it moves one entry or two, because the entries of a list have no
// nearness to each other.
TEST(PatchDistance, KnobsCountByTheirRangeListsAndSwitchesAsEqualOrNot) {
    struct XCase {
        const char* What;
        std::function<void(XPatch&)> Change;
        double Distance;
    };
    const XCase cases[] = {
        {"the same sound", [](XPatch&) {}, 0.0},
        {"a knob a quarter of its range", [](XPatch& p) { p.Tone() += 32; }, 32.0 / 127},
        {"a knob all its range", [](XPatch& p) { p.Reverb() = 127; }, 1.0},
        {"a list one entry on", [](XPatch& p) { p.Split() = 1; }, 1.0},
        {"a list two entries on", [](XPatch& p) { p.Split() = 2; }, 1.0},
        {"a switch", [](XPatch& p) { p.EnsembleOn() ^= 1; }, 1.0},
        {"two knobs", [](XPatch& p) { p.Tone() += 32, p.Phaser() += 64; }, 96.0 / 127},
    };
    for (const XCase& test : cases) {
        SCOPED_TRACE(test.What);
        const XPatchData other = Changed(test.Change);
        EXPECT_NEAR(PatchDistance(Base, other), test.Distance, 1e-9);
        // Swapping the arguments must give the same result, otherwise two patches could disagree
        // on how near they are.
        EXPECT_NEAR(PatchDistance(other, Base), test.Distance, 1e-9);
    }
}

// The patch itself first, even after a copy of its sound; then a copy with one row changed a
// little before every patch that differs more.
TEST(PatchDistance, NearestComeInOrderAndTheRowsThatDifferMostAreNamed) {
    // Measured from index 3, the distances are 1 for index 0, 0 for 1, 40/127 for 2, 20/127 for 4,
    // 10/127 for 5 and 2 for 6. With a limit of six, index 6 is the one left out.
    const std::vector<XPatchData> candidates = {
        Changed([](XPatch& p) { p.Split() = 1; }),                    // 0: a list
        Base,                                                         // 1: a copy
        Changed([](XPatch& p) { p.Tone() += 40; }),                   // 2
        Base,                                                         // 3: itself
        Changed([](XPatch& p) { p.Tone() += 10, p.Reverb() += 10; }), // 4
        Changed([](XPatch& p) { p.Tone() += 10; }),                   // 5: one row
        Changed([](XPatch& p) { p.Split() = 2, p.Octave() = 1; }),    // 6
    };
    std::vector<std::size_t> order;
    for (const XNearPatch& near : NearestPatches(candidates, 3, 6))
        order.push_back(near.Index);
    // Indexes 1 and 3 both lie at distance 0, so plain sorting by distance and index would put 1
    // first. The patch asked about has to lead even so.
    EXPECT_EQ(order, (std::vector<std::size_t>{3, 1, 5, 4, 2, 0}));
    EXPECT_EQ(NearestPatches(candidates, 3, 100).size(), candidates.size());
    // Seven candidates end at index 6, so 7 names no patch and the result is empty.
    EXPECT_TRUE(NearestPatches(candidates, 7).empty());

    const XPatchData other =
        Changed([](XPatch& p) { p.Tone() += 40, p.Split() = 1, p.Reverb() += 5; });
    // The three changes weigh 1 for Split, 40/127 for Tone and 5/127 for Reverb. A limit of two
    // drops Reverb, and Split leads although Tone moved by the larger number.
    const auto differences = LargestDifferences(Base, other, 2);
    ASSERT_EQ(differences.size(), 2u);
    EXPECT_EQ(DifferencesText(differences, Base, other),
              QString::fromUtf8("Split Low\u2192Layer, Tone 0\u219240"));
    EXPECT_TRUE(LargestDifferences(Base, Base).empty());
}

} // namespace
