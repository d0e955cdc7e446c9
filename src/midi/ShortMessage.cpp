/*
 * Converts a message between its packed form and its three bytes, and finds from the status byte
 * alone how many go on the wire.
 */
#include "midi/ShortMessage.h"

ShortMessage::ShortMessage(std::uint32_t packed)
    : Wire{static_cast<std::uint8_t>(packed), static_cast<std::uint8_t>(packed >> 8),
           static_cast<std::uint8_t>(packed >> 16)},
      Size(Length(Wire[0])) {}

ShortMessage::ShortMessage(std::uint8_t status, std::uint8_t data1, std::uint8_t data2)
    : ShortMessage(Pack(status, data1, data2)) {}

std::size_t ShortMessage::Length(std::uint8_t status) {
    if (status < 0x80)
        return 0;
    // The mask joins 0xC0 to 0xDF: 0xC5 & 0xE0 is 0xC0, giving 2, while 0x90 gives 0x80, so 3.
    if (status < 0xF0)
        return (status & 0xE0) == 0xC0 ? 2 : 3;
    switch (status) {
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

std::uint32_t ShortMessage::Pack(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    return status + data1 * 256u + data2 * 65536u;
}
