#include "util/Descramble.h"

namespace Scrambler {

std::uint8_t PermuteBits(std::uint8_t Byte) {
    static constexpr int SwappedPairs[4][2] = {{0, 5}, {1, 3}, {2, 7}, {4, 6}};
    std::uint8_t Result = 0;
    for (const auto& Pair : SwappedPairs) {
        if (Byte >> Pair[0] & 1)
            Result |= 1 << Pair[1];
        if (Byte >> Pair[1] & 1)
            Result |= 1 << Pair[0];
    }
    return Result;
}

std::string BuildScrambleKey(std::string_view Source, std::uint8_t Start, std::string_view Mask) {
    std::string Key;
    Key.reserve(Source.size());
    std::uint8_t Running = Start;
    for (std::size_t Position = 0; Position < Source.size(); ++Position) {
        Running = static_cast<std::uint8_t>(Running + static_cast<std::uint8_t>(Source[Position]));
        const auto MaskCode = static_cast<std::uint8_t>(Mask[Position % Mask.size()]);
        Key.push_back(static_cast<char>(MaskCode ^ PermuteBits(Running)));
    }
    return Key;
}

QString DecodeScrambled(const std::uint8_t* Data, std::size_t Size, std::uint8_t Start,
                        std::string_view Key) {
    QString Text;
    Text.reserve(static_cast<qsizetype>(Size));
    std::uint8_t Previous = Start;
    for (std::size_t Position = 0; Position < Size; ++Position) {
        const auto KeyCode = static_cast<std::uint8_t>(Key[Position % Key.size()]);
        const std::uint8_t Code = PermuteBits(static_cast<std::uint8_t>(Data[Position] ^ KeyCode));
        Text.append(QChar(static_cast<char16_t>(static_cast<std::uint8_t>(Code - Previous))));
        Previous = Code;
    }
    return Text;
}

} // namespace Scrambler
