#include "midi/ShortMessage.h"

ShortMessage::ShortMessage(std::uint32_t Packed)
    : Wire{static_cast<std::uint8_t>(Packed), static_cast<std::uint8_t>(Packed >> 8),
           static_cast<std::uint8_t>(Packed >> 16)},
      Size(Length(Wire[0])) {}

std::size_t ShortMessage::Length(std::uint8_t Status) {
    if (Status < 0x80)
        return 0;
    if (Status < 0xF0)
        return (Status & 0xE0) == 0xC0 ? 2 : 3;
    switch (Status) {
    case 0xF0:
    case 0xF7:
        return 0;
    case 0xF1:
    case 0xF3:
        return 2;
    case 0xF2:
        return 3;
    default:
        return 1;
    }
}

std::uint32_t ShortMessage::Pack(std::uint8_t Status, std::uint8_t Data1, std::uint8_t Data2) {
    return Status + Data1 * 256u + Data2 * 65536u;
}
