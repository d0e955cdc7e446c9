/*
 * Runs the scrambling in the opposite direction to the decoder and compares the two. Scramble
 * builds its key from the same key texts and start value that the decoder uses. The tests hold its
 * bytes against the stored credit line, decode them back to text, and check separately the bit
 * permutation and the key length.
 */
#include "util/Descramble.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// The inverse of the decoding steps, as the credit line was scrambled when it was stored.
std::vector<std::uint8_t> Scramble(const QString& plain) {
    using namespace Scrambler;
    const std::string key = BuildScrambleKey(FirstKeyText, FirstStart, SecondKeyText);
    std::vector<std::uint8_t> data;
    std::uint8_t previous = SecondStart;
    // Every byte depends on the one before it: the sum of character and previous sum, cut to eight
    // bits, is carried on before the permutation and the XOR change it.
    for (qsizetype position = 0; position < plain.size(); ++position) {
        const auto code = static_cast<std::uint8_t>(plain[position].unicode() + previous);
        const auto keyCode = static_cast<std::uint8_t>(key[position % key.size()]);
        data.push_back(PermuteBits(code) ^ keyCode);
        previous = code;
    }
    return data;
}

const QString CreditLine =
    QStringLiteral("Corvanel Editor 0.9.0 - (c) Quillvane, for the string players");

} // namespace

TEST(Descramble, PermutationIsItsOwnInverse) {
    // Scramble can use PermuteBits to undo PermuteBits only while this holds for all 256 byte
    // values.
    for (int byte = 0; byte < 256; ++byte)
        EXPECT_EQ(Scrambler::PermuteBits(Scrambler::PermuteBits(byte)), byte);
}

TEST(Descramble, KeyIsBuiltFromTheTwoTexts) {
    EXPECT_EQ(Scrambler::FirstKeyText.size(), 116u);
    EXPECT_EQ(Scrambler::SecondKeyText.size(), 29u);
    EXPECT_EQ(Scrambler::BuildScrambleKey(Scrambler::FirstKeyText, Scrambler::FirstStart,
                                          Scrambler::SecondKeyText)
                  .size(),
              116u);
}

TEST(Descramble, StoredCreditLineIsTheScrambledPlainText) {
    ASSERT_EQ(CreditLine.size(), 61);
    const std::vector<std::uint8_t> expected = Scramble(CreditLine);
    EXPECT_EQ(std::vector<std::uint8_t>(ScrambledCreditLine.begin(), ScrambledCreditLine.end()),
              expected);
    EXPECT_EQ(Descramble(ScrambledCreditLine), CreditLine);
}

TEST(Descramble, RoundTripOfEveryByteValue) {
    QString plain;
    // 256 characters outrun the 116-byte key, so its index starts over twice, at positions 116 and
    // 232.
    for (int code = 0; code < 256; ++code)
        plain.append(QChar(static_cast<char16_t>(code)));
    const std::vector<std::uint8_t> data = Scramble(plain);
    const std::string key = Scrambler::BuildScrambleKey(
        Scrambler::FirstKeyText, Scrambler::FirstStart, Scrambler::SecondKeyText);
    EXPECT_EQ(Scrambler::DecodeScrambled(data.data(), data.size(), Scrambler::SecondStart, key),
              plain);
}
