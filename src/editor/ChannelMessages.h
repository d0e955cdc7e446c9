#pragma once

#include <cstdint>

class TMidiOutput;
class XSynthesizer;

inline constexpr std::uint8_t ControlChangeStatus = 0xB0;
inline constexpr std::uint8_t ProgramChangeStatus = 0xC0;

// The status byte of a channel message of Kind (B0h, C0h, ...) on Channel. Only the low 8 bits
// of Kind OR Channel are kept: a stored channel outside 0..15 is sent as that sum gives it,
// never folded back into range.
std::uint8_t ChannelStatus(std::uint8_t kind, std::int32_t channel);

// The program change to Slot on the synthesizer's channel, with Data2 0. Nothing leaves while
// no output is open; a failure of the output raises its error.
void SendProgramChange(TMidiOutput& midiOut, const XSynthesizer& synthesizer, std::int32_t slot);
