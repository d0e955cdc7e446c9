#pragma once

#include "midi/MidiService.h"

#include <memory>
#include <string>

// The MIDI systems that the program can use; one serves all ports and both device lists.
enum class MidiSystem { Alsa, Jack, None };

// The values CORVANEL_MIDI_API accepts, for messages: "alsa, jack and none".
extern const char* const AcceptedMidiApis;

// CORVANEL_MIDI_API = "alsa", "jack" or "none" chooses the system. Without it the ALSA
// sequencer comes first, then JACK if a server answers, and otherwise none. A chosen system
// that cannot be reached counts as none. Raises MidiError, naming the accepted values, for any
// other value of the variable.
MidiSystem ChooseMidiApi();
const char* MidiSystemName(MidiSystem system);
// True when the ALSA sequencer answers; asks libasound itself, so nothing goes to stderr.
bool AlsaAnswers();

// The service for the system the environment chooses, as ChooseMidiApi does: RtMidi over the
// ALSA sequencer, or one JACK client of the program's own (JackMidiService). Without a system
// it offers empty lists and a note that says why and what starts one; an unknown value of
// CORVANEL_MIDI_API is refused with such a note instead of falling back in silence.
std::shared_ptr<MidiService> MakeMidiService();
// Has the next MakeMidiService return at once a PendingMidiService that makes that service on a
// thread of its own, so that a window can be built and shown before a JACK client opens. A
// program calls it once, before the first port is made.
void PrepareMidiService();
