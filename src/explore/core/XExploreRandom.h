#pragma once

#include <cstdint>

// The explore tools' random numbers: xoshiro256** seeded through splitmix64, with integer draws
// only, so that one seed gives the same numbers with every compiler and standard library (the
// standard distributions are free to differ between them).
class XExploreRandom {
public:
    explicit XExploreRandom(std::uint64_t seed);

    std::uint64_t Next();
    // A whole number from 0 to Bound - 1, without the bias of a plain remainder; 0 for Bound 0.
    std::uint32_t Below(std::uint32_t bound);
    // A draw close to a normal one with mean 0 and spread NormalScale: the sum of twelve uniform
    // draws, centred. It stays within six spreads, which no row's range needs more than.
    std::int64_t Normal();
    static constexpr std::int64_t NormalScale = 1 << 16;

private:
    std::uint64_t State[4];
};
