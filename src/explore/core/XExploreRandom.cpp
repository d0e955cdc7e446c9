/*
 * Produces a repeatable number sequence from one seed. Below and Normal take the upper bits of
 * Next, and each call advances the shared State, so results depend on the order of calls too.
 */
#include "explore/core/XExploreRandom.h"

namespace {

std::uint64_t SplitMix(std::uint64_t& value) {
    value += 0x9E3779B97F4A7C15ULL;
    std::uint64_t mixed = value;
    mixed = (mixed ^ (mixed >> 30)) * 0xBF58476D1CE4E5B9ULL;
    mixed = (mixed ^ (mixed >> 27)) * 0x94D049BB133111EBULL;
    return mixed ^ (mixed >> 31);
}

// Count must be 1 to 63, as a shift by 64 is undefined.
constexpr std::uint64_t RotateLeft(std::uint64_t value, int count) {
    return (value << count) | (value >> (64 - count));
}

} // namespace

XExploreRandom::XExploreRandom(std::uint64_t seed) {
    for (std::uint64_t& word : State)
        word = SplitMix(seed);
}

std::uint64_t XExploreRandom::Next() {
    const std::uint64_t result = RotateLeft(State[1] * 5, 7) * 9;
    const std::uint64_t shifted = State[1] << 17;
    State[2] ^= State[0];
    State[3] ^= State[1];
    State[1] ^= State[2];
    State[0] ^= State[3];
    State[2] ^= shifted;
    State[3] = RotateLeft(State[3], 45);
    return result;
}

std::uint32_t XExploreRandom::Below(std::uint32_t bound) {
    if (bound == 0)
        return 0;
    // Draws from the top of the range that would favour the low values are thrown away.
    const std::uint64_t limit = (std::uint64_t(1) << 32) - ((std::uint64_t(1) << 32) % bound);
    // For bound 100 the limit is 4294967200, so the top 96 draws are repeated; a power of two
    // rejects none.
    for (;;) {
        const std::uint64_t draw = Next() >> 32;
        if (draw < limit)
            return std::uint32_t(draw % bound);
    }
}

std::int64_t XExploreRandom::Normal() {
    // Twelve uniform draws of 16 bits have the variance 12 * (2^32 / 12) = 2^32: spread 2^16.
    std::int64_t sum = 0;
    for (int draw = 0; draw < 12; ++draw)
        sum += std::int64_t(Next() >> 48);
    // Twelve draws of 0 to 65535 average 393210 in sum, so the result runs from -393210 to 393210.
    return sum - 6 * 65535;
}
