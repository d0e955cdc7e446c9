#include "editor/ChannelMessages.h"

#include "editor/model/XSynthesizer.h"
#include "midi/TMidiOutput.h"

std::uint8_t ChannelStatus(std::uint8_t Kind, std::int32_t Channel) {
    return std::uint8_t((Kind | Channel) & 0xFF);
}

void SendProgramChange(TMidiOutput& MidiOut, const XSynthesizer& Synthesizer, std::int32_t Slot) {
    MidiOut.SendShort(ChannelStatus(ProgramChangeStatus, Synthesizer.Channel),
                      std::uint8_t(Slot & 0xFF), 0);
}
