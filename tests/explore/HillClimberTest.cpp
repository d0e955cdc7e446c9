/*
 * Exercises the hill climber without a window: Start fills a generation from one patch, Pick puts
 * candidates into three places A, B and C, Climb breeds the next generation from them and Back
 * returns to the one before. Climb needs a pick in A. The random choices follow from the
 * constructor's seed, so equal seeds and picks must give equal generations.
 */
#include "explore/core/RowChanges.h"
#include "explore/core/XHillClimber.h"

#include <gtest/gtest.h>

namespace {

XPatch StartPatch() {
    XPatch patch;
    ResetPatch(patch, 4);
    patch.Name = QStringLiteral("Warm");
    return patch;
}

// Counts a candidate only if no earlier one has the same Data, so X, Y, X gives 2. Names are not
// compared.
int Distinct(const XHillClimber::XGeneration& generation) {
    int distinct = 0;
    for (std::size_t index = 0; index < generation.size(); ++index) {
        bool seen = false;
        for (std::size_t before = 0; before < index; ++before)
            seen = seen || generation[before].Data == generation[index].Data;
        distinct += int(!seen);
    }
    return distinct;
}

} // namespace

TEST(HillClimber, FirstGenerationIsTheStartAndVariationsThatKeepNameAndLocks) {
    XHillClimber climber(9);
    const XPatch start = StartPatch();
    XRowLocks locks;
    // The locks are set by row index and checked below by Data byte, so the test relies on both
    // numberings agreeing at 0, 8 and 16.
    locks.set(0).set(8).set(16);
    climber.Start(start, locks);
    const auto& candidates = climber.Candidates();
    EXPECT_EQ(candidates[0].Data, start.Data) << "the start itself stays on offer";
    EXPECT_GE(Distinct(candidates), 12);
    for (const XPatch& candidate : candidates) {
        EXPECT_EQ(candidate.Name, start.Name);
        for (const std::size_t byte : {0u, 8u, 16u})
            EXPECT_EQ(candidate.Data[byte], start.Data[byte]);
    }
    EXPECT_FALSE(climber.Climb()) << "nothing to climb from without an A";
    // The refused Climb must not leave a step to go back to.
    EXPECT_FALSE(climber.CanBack());
}

TEST(HillClimber, ClimbBreedsFromThePicksAndBackRestoresGenerationAndPicks) {
    XHillClimber climber(11);
    climber.Start(StartPatch(), {});
    // Kept as a copy, since Climb replaces the candidates and the checks below still need the
    // parents.
    const XHillClimber::XGeneration first = climber.Candidates();
    climber.Pick(0, 5);
    climber.Pick(1, 9);
    climber.Pick(2, 5); // moves candidate 5 from A to C
    EXPECT_EQ(climber.Picks(), (std::array<int, 3>{-1, 9, 5}));
    // B and C are filled here, but moving candidate 5 emptied A, and without A there is no climb.
    EXPECT_FALSE(climber.Climb());
    climber.Pick(0, 3);
    ASSERT_TRUE(climber.Climb());
    EXPECT_EQ(climber.Candidates()[0].Data, first[3].Data) << "A goes on unchanged";
    EXPECT_EQ(climber.Picks(), (std::array<int, 3>{-1, -1, -1}));
    // A recombination of A and B holds, row by row, a value between theirs before its small
    // mutation: most rows of candidate 5 lie between them.
    int between = 0;
    for (const XParameterRow* row : PatchRows()) {
        const auto byte = std::size_t(row->Byte);
        const int low = std::min(first[3].Data[byte], first[9].Data[byte]);
        const int high = std::max(first[3].Data[byte], first[9].Data[byte]);
        const int value = climber.Candidates()[5].Data[byte];
        // The bounds count as between: with parents at 20 and 60, a value of 45 or 60 counts and
        // 63 does not.
        between += int(value >= low && value <= high);
    }
    EXPECT_GE(between, 12);

    ASSERT_TRUE(climber.Back());
    EXPECT_EQ(climber.Candidates()[7].Data, first[7].Data);
    // These are the picks as they stood when Climb succeeded, with 3 in A. The refused attempt
    // before it left no step, so a second Back finds nothing.
    EXPECT_EQ(climber.Picks(), (std::array<int, 3>{3, 9, 5}));
    EXPECT_FALSE(climber.Back());
}

TEST(HillClimber, SameSeedSamePicksSameGenerations) {
    // Builds a new climber on each call, so the two runs share only the seed, the start and the
    // picks.
    const auto climb = [] {
        XHillClimber climber(77);
        climber.Start(StartPatch(), {});
        climber.Pick(0, 2);
        climber.Pick(1, 14);
        climber.Climb();
        return climber.Candidates();
    };
    const auto first = climb();
    const auto second = climb();
    for (std::size_t index = 0; index < first.size(); ++index)
        EXPECT_EQ(first[index].Data, second[index].Data);
}
