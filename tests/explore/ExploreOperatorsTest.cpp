/*
 * Checks the operators that make new patches, with fixed seeds so that the draws repeat from run
 * to run, and the helpers that list row changes and turn names into locks. Patches start from the
 * reset patch or from random bytes in range; the checks look at single results, or count over many
 * seeds where the outcome is a matter of chance. Two kinds of row are told apart: knobs move by
 * degrees, while lists keep their entry or take another one whole.
 */
#include "explore/core/ExploreOperators.h"

#include "explore/core/RowChanges.h"
#include "model/ParameterTable.h"
#include "model/XPatch.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <set>

namespace {

XPatch FreshPatch() {
    XPatch patch;
    ResetPatch(patch, 0);
    return patch;
}

// A patch of in-range values drawn from Random, named "Start".
XPatch DrawnPatch(XExploreRandom& random) {
    XPatch patch = Randomize(FreshPatch(), {}, random);
    patch.Name = QStringLiteral("Start");
    return patch;
}

void ExpectInRange(const XPatch& patch, const char* what) {
    // The bounds come from the row itself, so a list of three entries is held to 0..2 while a knob
    // may reach 127.
    for (const XParameterRow* row : PatchRows()) {
        const int value = patch.Data[std::size_t(row->Byte)];
        EXPECT_GE(value, row->Min) << what << " " << row->Label;
        EXPECT_LE(value, row->Max) << what << " " << row->Label;
    }
}

// Byte positions in a patch. Ensemble and Octave are lists with values from 0 to 2, Release is a
// knob from 0 to 127.
constexpr int Ensemble = 2;
constexpr int Octave = 1;
constexpr int Registration = 0;
constexpr int Release = 5;

} // namespace

TEST(ExploreRandom, OneSeedGivesTheSameDrawsEverywhere) {
    // Pinned: a compiler or library that drew otherwise would make stored seeds give other
    // patches.
    XExploreRandom random(42);
    const XPatch mutated = Mutate(FreshPatch(), {}, 50, random);
    const std::array<std::uint8_t, PatchByteCount> expected{76, 0, 1, 0,  7, 64, 6,  0, 1,
                                                            90, 1, 0, 64, 0, 0,  18, 0};
    EXPECT_EQ(mutated.Data, expected);
    // A new generator is asked, so this checks the generator alone. If it holds while the patch
    // above differs, the way Mutate uses its draws has changed.
    EXPECT_EQ(XExploreRandom(42).Next(), 1546998764402558742u);
}

TEST(ExploreRandom, NormalDrawsHaveMeanZeroAndTheirScale) {
    XExploreRandom random(7);
    constexpr int Count = 200000;
    double sum = 0;
    double squares = 0;
    for (int draw = 0; draw < Count; ++draw) {
        // Normal returns whole numbers scaled by NormalScale; the division brings them to a
        // standard deviation of 1.
        const double value = double(random.Normal()) / XExploreRandom::NormalScale;
        sum += value;
        squares += value * value;
    }
    // The mean of 200000 draws strays by about 1 / sqrt(200000) = 0.0022, so 0.01 leaves more than
    // four such deviations of room.
    EXPECT_NEAR(sum / Count, 0.0, 0.01);
    EXPECT_NEAR(std::sqrt(squares / Count), 1.0, 0.01);
    // Both ends matter: 0 and 5 have to turn up, and 6 must not.
    std::set<std::uint32_t> seen;
    for (int draw = 0; draw < 1000; ++draw)
        seen.insert(random.Below(6));
    EXPECT_EQ(seen, (std::set<std::uint32_t>{0, 1, 2, 3, 4, 5}));
}

// Every operator on random patches, locks and strengths: locked bytes and the name stay, every
// byte ends in range, and the same seed gives the same bytes.
TEST(ExploreOperators, NeverTouchLockedRowsOrTheNameAndStayInRange) {
    for (std::uint64_t seed = 0; seed < 10000; ++seed) {
        XExploreRandom setup(seed);
        const XPatch patch = DrawnPatch(setup);
        const XPatch target = DrawnPatch(setup);
        // The mask keeps the low 17 bits, one for each patch byte, so about half of the rows are
        // locked.
        const XRowLocks locks(setup.Next() & ((1u << PatchByteCount) - 1));
        // Strength runs from 1 to 100 and the weight from -100 to 100, so nudges away from the
        // target are tried too.
        const int strength = 1 + int(setup.Below(100));
        const int weight = int(setup.Below(201)) - 100;
        const std::uint64_t operatorSeed = setup.Next();
        // A call starts a new generator from the same seed, which makes the second run a true
        // repeat. The elements of a braced list are evaluated from left to right, so the operators
        // draw in a fixed order; it is also the index in the trace, from 0 for Mutate to 4 for
        // Morph.
        const auto run = [&] {
            XExploreRandom random(operatorSeed);
            const std::array<XPatch, 2> corners{patch, target};
            // On the top edge the two lower corners weigh nothing, so the first two weights are
            // enough for two patches.
            const auto weights = PadWeights(int(random.Below(101)), 0, 100);
            return std::array<XPatch, 5>{
                Mutate(patch, locks, strength, random), Randomize(patch, locks, random),
                Nudge(patch, target, locks, weight), Merge(patch, target, locks, strength, random),
                Morph(corners, std::span(weights).first(2), locks)};
        };
        const auto results = run();
        const auto again = run();
        for (std::size_t index = 0; index < results.size(); ++index) {
            const XPatch& result = results[index];
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", operator " << index);
            ASSERT_EQ(result.Name, patch.Name);
            for (int byte = 0; byte < PatchByteCount; ++byte) {
                if (locks.test(std::size_t(byte))) {
                    ASSERT_EQ(result.Data[std::size_t(byte)], patch.Data[std::size_t(byte)]);
                }
            }
            ExpectInRange(result, "result");
            ASSERT_EQ(result.Data, again[index].Data);
        }
    }
}

TEST(ExploreOperators, BytesThatCameInOutOfRangeEndInRangeUnlessLocked) {
    XPatch patch = FreshPatch();
    patch.Data[Octave] = 200;
    patch.Data[Registration] = 255;
    XRowLocks locks;
    locks.set(Registration);
    // A nudge toward the patch itself with weight 0 moves nothing, so a change can only come from
    // the limits of the row: 200 becomes 2, the highest Octave.
    const XPatch nudged = Nudge(patch, patch, locks, 0);
    EXPECT_EQ(nudged.Data[Octave], 2);
    EXPECT_EQ(nudged.Data[Registration], 255) << "a locked byte is never touched";
}

TEST(ExploreOperators, MutateSpreadGrowsWithStrengthAndFullStrengthCoversTheRange) {
    // Returns the mean distance that Release moves over 2000 seeds and counts the runs in which at
    // least one row changed. The seeds are the same for each strength, so a difference in the
    // results comes from the strength.
    const auto meanStep = [](int strength, int& changedRuns) {
        double total = 0;
        changedRuns = 0;
        for (std::uint64_t seed = 0; seed < 2000; ++seed) {
            XExploreRandom random(seed);
            const XPatch start = FreshPatch();
            const XPatch result = Mutate(start, {}, strength, random);
            total += std::abs(int(result.Data[Release]) - int(start.Data[Release]));
            changedRuns += int(!ChangedRows(start, result).empty());
        }
        return total / 2000;
    };
    int changedAtOne = 0;
    int changedAtTen = 0;
    int changedAtFifty = 0;
    const double stepAtTen = meanStep(10, changedAtTen);
    const double stepAtFifty = meanStep(50, changedAtFifty);
    meanStep(1, changedAtOne);
    EXPECT_LT(stepAtTen * 3, stepAtFifty);
    EXPECT_LT(changedAtOne, changedAtTen);
    // 17 rows at 1 %: about one run in six changes a row.
    EXPECT_NEAR(changedAtOne / 2000.0, 1 - std::pow(0.99, 17), 0.03);

    std::set<int> knobValues;
    std::set<int> ensembleValues;
    for (std::uint64_t seed = 0; seed < 3000; ++seed) {
        XExploreRandom random(seed);
        const XPatch result = Randomize(FreshPatch(), {}, random);
        knobValues.insert(result.Data[Release]);
        ensembleValues.insert(result.Data[Ensemble]);
    }
    // 3000 draws come to about 23 for each of the 128 values, so a missing value points to a range
    // cut short and hardly to chance.
    EXPECT_EQ(knobValues.size(), 128u) << "uniform over 0..127";
    EXPECT_EQ(ensembleValues, (std::set<int>{0, 1, 2}));
}

TEST(ExploreOperators, NudgeMovesKnobsByTheWeightAndListsFromHalfWay) {
    struct Case {
        int Weight;
        int From;
        int To;
        int ExpectedKnob;
        bool ListTakesTarget;
    };
    // The knob ends at From + (To - From) * Weight / 100, rounded and kept in range: -50 gives 64
    // - 18 = 46, -100 gives 10 - 90 = -80 and so 0, and 49 gives 0.98 and so 1. The list changes
    // over at 50, which is why 49 is among the cases.
    const Case cases[] = {
        {50, 0, 100, 50, true},    {-50, 64, 100, 46, false}, {25, 100, 0, 75, false},
        {-100, 10, 100, 0, false}, {100, 3, 120, 120, true},  {49, 0, 2, 1, false},
        {0, 40, 90, 40, false},
    };
    for (const Case& test : cases) {
        XPatch patch = FreshPatch();
        XPatch target = FreshPatch();
        patch.Data[Release] = std::uint8_t(test.From);
        target.Data[Release] = std::uint8_t(test.To);
        // The entries 0 and 2 would show up a blend: half way between them is 1, which neither
        // expected value allows.
        patch.Data[Ensemble] = 0;
        target.Data[Ensemble] = 2;
        const XPatch nudged = Nudge(patch, target, {}, test.Weight);
        EXPECT_EQ(nudged.Data[Release], test.ExpectedKnob) << "weight " << test.Weight;
        EXPECT_EQ(nudged.Data[Ensemble], test.ListTakesTarget ? 2 : 0) << "weight " << test.Weight;
    }
}

TEST(ExploreOperators, MergeLandsBetweenThePatchAndItsShareOfTheTarget) {
    for (const int percent : {25, 50, 75, 100}) {
        std::set<int> knobs;
        int listTaken = 0;
        for (std::uint64_t seed = 0; seed < 1000; ++seed) {
            XExploreRandom random(seed);
            XPatch patch = FreshPatch();
            XPatch target = FreshPatch();
            patch.Data[Release] = 20;
            target.Data[Release] = 100;
            target.Data[Octave] = 2;
            const XPatch merged = Merge(patch, target, {}, percent, random);
            knobs.insert(merged.Data[Release]);
            listTaken += int(merged.Data[Octave] == 2);
        }
        // A set is sorted, so its ends are the smallest and the largest result, and both limits
        // have to be reached. At 25 percent the knob runs from 20 to 20 + 80 * 25 / 100 = 40.
        EXPECT_EQ(*knobs.begin(), 20) << percent;
        EXPECT_EQ(*knobs.rbegin(), 20 + 80 * percent / 100) << percent;
        // For a list the percentage is the chance of taking the target's entry. Over 1000 runs at
        // 50 percent the share strays by about 0.016, so 0.05 is some three deviations.
        EXPECT_NEAR(listTaken / 1000.0, percent / 100.0, 0.05) << percent;
    }
}

TEST(ExploreOperators, MorphCornersGiveTheirPatchesAndBetweenThemTheMean) {
    XExploreRandom random(3);
    std::array<XPatch, 4> corners;
    for (XPatch& corner : corners)
        corner = DrawnPatch(random);
    // The name sets the first corner apart; the result must carry it even where another corner has
    // the whole weight.
    corners[0].Name = QStringLiteral("Current");
    constexpr int Scale = 1000;
    // The places follow the order of the corners: top left, top right, bottom left, bottom right.
    const std::array<std::pair<int, int>, 4> places{
        {{0, 0}, {Scale, 0}, {0, Scale}, {Scale, Scale}}};
    for (std::size_t corner = 0; corner < corners.size(); ++corner) {
        const auto weights = PadWeights(places[corner].first, places[corner].second, Scale);
        const XPatch result = Morph(corners, weights, {});
        EXPECT_EQ(result.Data, corners[corner].Data) << "corner " << corner;
        EXPECT_EQ(result.Name, QStringLiteral("Current"));
    }

    corners[0].Data[Release] = 10;
    corners[1].Data[Release] = 110;
    corners[0].Data[Octave] = 0;
    corners[1].Data[Octave] = 2;
    // Weights need no fixed sum, since the mean divides by what they add up to: (10 * 6 + 110 * 4)
    // / 10 = 50.
    const std::array<std::int64_t, 2> nearFirst{6, 4};
    const XPatch mixed = Morph(std::span(corners).first(2), nearFirst, {});
    EXPECT_EQ(mixed.Data[Release], 50);
    EXPECT_EQ(mixed.Data[Octave], 0) << "a list takes the nearest corner's entry";
    XRowLocks locks;
    locks.set(Release);
    // The second corner has all the weight and would give 110; the lock holds the first corner's
    // 10.
    EXPECT_EQ(
        Morph(std::span(corners).first(2), std::array<std::int64_t, 2>{0, 1}, locks).Data[Release],
        10);
}

TEST(RowChanges, ListTheChangedRowsAsTheDiffDoes) {
    XPatch before = FreshPatch();
    XPatch after = before;
    // Bytes 1, 3 and 5 change, but the lines come for 3, 1 and 5: the list follows the parameter
    // table, not the byte positions.
    after.Data[Octave] = 1;
    after.Data[3] = 0;
    after.Data[Release] = 70;
    QStringList lines;
    for (const XRowChange& change : ChangedRows(before, after))
        lines << ChangeText(change);
    EXPECT_EQ(lines, (QStringList{"Strings.EnsembleOn: on -> off", "Strings.Octave: Base -> Both",
                                  "Strings.Release: 64 -> 70"}));
}

TEST(RowChanges, LocksAreNamedByLabelOrKey) {
    struct Case {
        QStringList Names;
        std::set<int> Bytes;
        QString Unknown;
    };
    // One label can stand for several rows, so Ensemble locks bytes 2 and 3, and keys match
    // whatever their case. A single unknown name voids the others: beside Nope, Reverb stays
    // unlocked. The patch name is not a row that can be locked.
    const Case cases[] = {
        {{"Ensemble"}, {2, 3}, {}},
        {{"strings.octave", "SPLITKEY"}, {1, 9}, {}},
        {{"Reverb", "Nope"}, {}, "Nope"},
        {{"Patch Name"}, {}, "Patch Name"},
    };
    for (const Case& test : cases) {
        QString unknown;
        const XRowLocks locks = LocksNamed(test.Names, unknown);
        std::set<int> bytes;
        for (int byte = 0; byte < PatchByteCount; ++byte) {
            if (locks.test(std::size_t(byte)))
                bytes.insert(byte);
        }
        EXPECT_EQ(bytes, test.Bytes) << test.Names.join(',').toStdString();
        EXPECT_EQ(unknown, test.Unknown);
    }
    XRowLocks locks;
    locks.set(1).set(16);
    // Locks are written out as keys and not as labels, because a key stands for one row where a
    // label may stand for two.
    EXPECT_EQ(LockedKeys(locks), (QStringList{"Strings.Octave", "Effects.Reverb"}));
}
