/*
 * Breeds generations of patches from a fixed recipe table. Start and Climb both end in Breed,
 * which fills Current from three parents; Climb first pushes the whole state and Back pops it.
 * Random is not part of that state, so climbing again after Back goes on with fresh draws instead
 * of repeating the earlier ones.
 */
#include "explore/core/XHillClimber.h"

#include <algorithm>

namespace {

enum class XBreed { Keep, Mutate, Recombine, Difference };

// How each of the sixteen candidates comes from the picks A (0), B (1) and C (2). A missing pick
// stands in for by A, so a generation from A alone is A and fifteen variations of it.
struct XRecipe {
    XBreed Breed;
    int First;
    int Second;
};

// The position is the candidate number. With A alone, recombining or differencing A with itself
// gives A back, and only the mutation that follows varies it.
constexpr std::array<XRecipe, XHillClimber::CandidateCount> Recipes{{
    {XBreed::Keep, 0, 0},
    {XBreed::Mutate, 0, 0},
    {XBreed::Mutate, 0, 0},
    {XBreed::Mutate, 0, 0},
    {XBreed::Mutate, 0, 0},
    {XBreed::Recombine, 0, 1},
    {XBreed::Recombine, 0, 1},
    {XBreed::Recombine, 0, 2},
    {XBreed::Recombine, 0, 2},
    {XBreed::Recombine, 1, 2},
    {XBreed::Difference, 0, 1},
    {XBreed::Difference, 0, 2},
    {XBreed::Difference, 1, 2},
    {XBreed::Mutate, 1, 1},
    {XBreed::Mutate, 2, 2},
    {XBreed::Recombine, 1, 0},
}};

// Half way from Second past First: First + (First - Second) / 2.
constexpr int DifferenceWeight = -50;
constexpr int RecombinePercent = 50;

} // namespace

XHillClimber::XHillClimber(std::uint64_t seed) : Random(seed) {}

// Current is cleared before start is read, so start must be a patch outside Candidates().
void XHillClimber::Start(const XPatch& start, const XRowLocks& rowLocks) {
    Locks = rowLocks;
    Stack.clear();
    Current = {};
    Breed({&start, &start, &start});
}

// Arguments out of range are ignored. A candidate given a new rank loses its old one first, and
// whoever held the new rank is replaced.
void XHillClimber::Pick(int rank, int candidate) {
    if (rank < 0 || rank >= RankCount || candidate < -1 || candidate >= CandidateCount)
        return;
    for (int& picked : Current.Picks) {
        if (picked == candidate)
            picked = -1;
    }
    Current.Picks[std::size_t(rank)] = candidate;
}

bool XHillClimber::Climb() {
    const auto& picks = Current.Picks;
    if (picks[0] < 0)
        return false;
    std::array<const XPatch*, RankCount> parents{};
    for (std::size_t rank = 0; rank < parents.size(); ++rank)
        parents[rank] = &Current.Candidates[std::size_t(picks[rank] < 0 ? picks[0] : picks[rank])];
    // Saved before the picks are cleared, so that Back brings them back as well.
    Stack.push_back(Current);
    // The parents point into the generation that breeding overwrites.
    std::array<XPatch, RankCount> copies{*parents[0], *parents[1], *parents[2]};
    Current.Picks = {-1, -1, -1};
    Breed({&copies[0], &copies[1], &copies[2]});
    return true;
}

bool XHillClimber::Back() {
    if (Stack.empty())
        return false;
    Current = std::move(Stack.back());
    Stack.pop_back();
    return true;
}

void XHillClimber::Breed(const std::array<const XPatch*, RankCount>& parents) {
    for (std::size_t index = 0; index < Recipes.size(); ++index) {
        const XRecipe& recipe = Recipes[index];
        const XPatch& first = *parents[std::size_t(recipe.First)];
        const XPatch& second = *parents[std::size_t(recipe.Second)];
        XPatch bred = first;
        switch (recipe.Breed) {
        case XBreed::Keep:
            Current.Candidates[index] = first;
            // Skips the mutation below, so the first candidate is A unchanged and uses no random
            // draws.
            continue;
        case XBreed::Mutate:
            break;
        case XBreed::Recombine:
            bred = Merge(first, second, Locks, RecombinePercent, Random);
            break;
        case XBreed::Difference:
            // A knob at 60 with the second parent at 40 moves by -20 * -50 / 100 = 10, to 70.
            // Lists and switches keep the first parent's entry, as the weight is below 50.
            bred = Nudge(first, second, Locks, DifferenceWeight);
            break;
        }
        // Strength is read here, so a change to it takes effect from the next generation bred.
        Current.Candidates[index] = Mutate(bred, Locks, Strength, Random);
    }
}
