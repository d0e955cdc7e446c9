#pragma once

#include "explore/core/ExploreOperators.h"
#include "explore/core/XExploreRandom.h"
#include "model/XPatch.h"

#include <array>
#include <cstdint>
#include <vector>

// The hill-climber: a generation of sixteen candidates bred from up to three ranked picks of the
// one before, with a stack of the generations climbed from, to back up. All candidates keep the
// name of the patch the climb started from, and no candidate differs from it in a locked row.
class XHillClimber {
public:
    static constexpr int CandidateCount = 16;
    static constexpr int RankCount = 3; // A, B, C
    using XGeneration = std::array<XPatch, CandidateCount>;

    explicit XHillClimber(std::uint64_t seed);

    // The first generation, bred from Start alone; the stack empties.
    void Start(const XPatch& start, const XRowLocks& locks);
    const XGeneration& Candidates() const { return Current.Candidates; }

    // Rank (0 = A .. 2 = C) goes to Candidate (0..15), or to none with -1. A candidate holds one
    // rank at most: ranking it again moves it.
    void Pick(int rank, int candidate);
    // The candidate of each rank, -1 where none is picked.
    const std::array<int, RankCount>& Picks() const { return Current.Picks; }

    // Breeds the next generation from the picks; false (and nothing changes) without an A.
    bool Climb();
    // The generation before, with its picks; false when there is none.
    bool Back();
    bool CanBack() const { return !Stack.empty(); }
    int Depth() const { return int(Stack.size()); }

    // The strength of the small mutation every bred candidate gets.
    int Strength = 12;

private:
    struct XState {
        XGeneration Candidates;
        std::array<int, RankCount> Picks{-1, -1, -1};
    };
    void Breed(const std::array<const XPatch*, RankCount>& parents);

    XExploreRandom Random;
    XRowLocks Locks;
    XState Current;
    std::vector<XState> Stack;
};
