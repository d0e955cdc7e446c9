#pragma once

#include <cstdint>

inline constexpr std::uint8_t ControlChangeStatus = 0xB0;
inline constexpr std::uint8_t ProgramChangeStatus = 0xC0;

// The status byte of a channel message of Kind (B0h, C0h, ...) on Channel. Only the low 8 bits
// of Kind OR Channel are kept: a stored channel outside 0..15 is sent as that sum gives it,
// never folded back into range.
std::uint8_t ChannelStatus(std::uint8_t kind, std::int32_t channel);
