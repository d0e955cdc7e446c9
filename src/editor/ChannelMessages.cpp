#include "editor/ChannelMessages.h"

#include "model/XSynthesizer.h"
#include "midi/TMidiOutput.h"

std::uint8_t ChannelStatus(std::uint8_t kind, std::int32_t channel) {
    return std::uint8_t((kind | channel) & 0xFF);
}

void SendProgramChange(TMidiOutput& midiOut, const XSynthesizer& synthesizer, std::int32_t slot) {
    midiOut.SendShort(ChannelStatus(ProgramChangeStatus, synthesizer.Channel),
                      std::uint8_t(slot & 0xFF), 0);
}
