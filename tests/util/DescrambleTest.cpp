#include "util/Descramble.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// The inverse of the decoding steps, as the credit line was scrambled when it was stored.
std::vector<std::uint8_t> Scramble(const QString& Plain) {
    using namespace Scrambler;
    const std::string Key = BuildScrambleKey(FirstKeyText, FirstStart, SecondKeyText);
    std::vector<std::uint8_t> Data;
    std::uint8_t Previous = SecondStart;
    for (qsizetype Position = 0; Position < Plain.size(); ++Position) {
        const auto Code = static_cast<std::uint8_t>(Plain[Position].unicode() + Previous);
        const auto KeyCode = static_cast<std::uint8_t>(Key[Position % Key.size()]);
        Data.push_back(PermuteBits(Code) ^ KeyCode);
        Previous = Code;
    }
    return Data;
}

const QString CreditLine =
    QStringLiteral("Corvanel Editor 0.9.0 - (c) Quillvane, for the string players");

} // namespace

TEST(Descramble, PermutationIsItsOwnInverse) {
    for (int Byte = 0; Byte < 256; ++Byte)
        EXPECT_EQ(Scrambler::PermuteBits(Scrambler::PermuteBits(Byte)), Byte);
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
    const std::vector<std::uint8_t> Expected = Scramble(CreditLine);
    EXPECT_EQ(std::vector<std::uint8_t>(ScrambledCreditLine.begin(), ScrambledCreditLine.end()),
              Expected);
    EXPECT_EQ(Descramble(ScrambledCreditLine), CreditLine);
}

TEST(Descramble, RoundTripOfEveryByteValue) {
    QString Plain;
    for (int Code = 0; Code < 256; ++Code)
        Plain.append(QChar(static_cast<char16_t>(Code)));
    const std::vector<std::uint8_t> Data = Scramble(Plain);
    const std::string Key = Scrambler::BuildScrambleKey(
        Scrambler::FirstKeyText, Scrambler::FirstStart, Scrambler::SecondKeyText);
    EXPECT_EQ(Scrambler::DecodeScrambled(Data.data(), Data.size(), Scrambler::SecondStart, Key),
              Plain);
}
