/*
 * Rebuilds a key from two texts and uses it to turn scrambled bytes back into text.
 * BuildScrambleKey makes the key that DecodeScrambled repeats over the data, and both pass bytes
 * through PermuteBits.
 */
#include "util/Descramble.h"

namespace Scrambler {

std::uint8_t PermuteBits(std::uint8_t byte) {
    // Each bit position occurs in exactly one pair, so the swap undoes itself: 0x01 becomes 0x20,
    // and 0x20 becomes 0x01.
    static constexpr int SwappedPairs[4][2] = {{0, 5}, {1, 3}, {2, 7}, {4, 6}};
    std::uint8_t result = 0;
    for (const auto& pair : SwappedPairs) {
        if (byte >> pair[0] & 1)
            result |= 1 << pair[1];
        if (byte >> pair[1] & 1)
            result |= 1 << pair[0];
    }
    return result;
}

std::string BuildScrambleKey(std::string_view source, std::uint8_t start, std::string_view mask) {
    std::string key;
    key.reserve(source.size());
    std::uint8_t running = start;
    for (std::size_t position = 0; position < source.size(); ++position) {
        running = static_cast<std::uint8_t>(running + static_cast<std::uint8_t>(source[position]));
        // The mask repeats over the source and must not be empty, as the remainder would divide by
        // zero.
        const auto maskCode = static_cast<std::uint8_t>(mask[position % mask.size()]);
        key.push_back(static_cast<char>(maskCode ^ PermuteBits(running)));
    }
    return key;
}

QString DecodeScrambled(const std::uint8_t* data, std::size_t size, std::uint8_t start,
                        std::string_view key) {
    QString text;
    text.reserve(static_cast<qsizetype>(size));
    std::uint8_t previous = start;
    for (std::size_t position = 0; position < size; ++position) {
        const auto keyCode = static_cast<std::uint8_t>(key[position % key.size()]);
        const std::uint8_t code = PermuteBits(static_cast<std::uint8_t>(data[position] ^ keyCode));
        // The inner cast wraps the difference to a byte: 0x10 less 0x20 gives 0xF0, not a negative
        // number.
        text.append(QChar(static_cast<char16_t>(static_cast<std::uint8_t>(code - previous))));
        previous = code;
    }
    return text;
}

} // namespace Scrambler
