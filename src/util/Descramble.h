#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The editor keeps its credit line scrambled so that a casual look at the binary does not find
// it. The key is never stored whole: it is built at run time from two texts and a start byte.

namespace Scrambler {

inline constexpr std::string_view FirstKeyText =
    "c:-f=afi5vT.x7Nq6xa@}-'Y.@r816wv`KE/+t%l!&#d0l1,ke`Y}@S;zXlj'*&"
    "7#(|edI9f`vp_/-'d$c!]_U4*Sp]T-:x#Y-x9S<#K3Fv<d93@<UM-";
inline constexpr std::string_view SecondKeyText = "B|NF`{^RBFesD|+Y[KWBP2F+,~K+Z";
inline constexpr std::uint8_t FirstStart = 0x5B;
inline constexpr std::uint8_t SecondStart = 0xA7;

// A fixed permutation of the eight bit positions; applying it twice gives the byte back.
std::uint8_t PermuteBits(std::uint8_t byte);

std::string BuildScrambleKey(std::string_view source, std::uint8_t start, std::string_view mask);
QString DecodeScrambled(const std::uint8_t* data, std::size_t size, std::uint8_t start,
                        std::string_view key);

} // namespace Scrambler

inline constexpr std::array<std::uint8_t, 61> ScrambledCreditLine = {
    0x92, 0x59, 0xD1, 0x58, 0x7B, 0x18, 0x01, 0x30, 0xC1, 0xF3, 0x97, 0xBA, 0x0E, 0x75, 0x31, 0x33,
    0x2A, 0xE6, 0xB0, 0xED, 0x59, 0x52, 0x35, 0xB6, 0x2F, 0xD4, 0x12, 0x65, 0x00, 0xE8, 0xC3, 0x6F,
    0xA4, 0x22, 0xAE, 0xB8, 0xF5, 0xE5, 0x53, 0xF8, 0x20, 0xC6, 0x14, 0x03, 0x32, 0x03, 0x7E, 0x04,
    0x2E, 0x5C, 0x4D, 0xC3, 0xA5, 0xB3, 0xD8, 0x9A, 0x04, 0xCE, 0xB7, 0xCA, 0x64,
};

template <std::size_t Size> QString Descramble(const std::array<std::uint8_t, Size>& data) {
    return Scrambler::DecodeScrambled(data.data(), Size, Scrambler::SecondStart,
                                      Scrambler::BuildScrambleKey(Scrambler::FirstKeyText,
                                                                  Scrambler::FirstStart,
                                                                  Scrambler::SecondKeyText));
}
