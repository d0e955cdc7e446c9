#pragma once

#include "midi/MidiService.h"

#include <memory>
#include <string>

// The MIDI systems that the program can use; one serves all ports and both device lists.
enum class MidiSystem { Alsa, Jack, None };

// The values CORVANEL_MIDI_API accepts, for messages: "alsa, jack and none".
extern const char* const AcceptedMidiApis;

// The system the environment chose and the service made for it.
struct MidiChoice {
    MidiSystem System = MidiSystem::None;
    // The value of CORVANEL_MIDI_API; empty when it is not set.
    std::string Asked;
    std::shared_ptr<MidiService> Service;
};

// The one place that decides the MIDI system. CORVANEL_MIDI_API = "alsa", "jack" or "none"
// chooses it; without it the ALSA sequencer comes first, then JACK if a server answers, and
// otherwise none. A chosen system that cannot be reached counts as none. The service is RtMidi
// over the ALSA sequencer, or the program's own JACK service (JackMidiService); JACK is tried
// by connecting that service, so that start-up opens no probe beside it. Without a system the
// service offers empty lists and a note that says why and what starts one; an unknown value of
// the variable is refused with such a note instead of falling back in silence.
MidiChoice ChooseMidiService();
// A PendingMidiService that makes the chosen service on a thread of its own, so that a window
// can be built and shown before a JACK client opens.
std::shared_ptr<MidiService> MakePendingMidiService();

const char* MidiSystemName(MidiSystem system);
// True when the ALSA sequencer answers; asks libasound itself, so nothing goes to stderr.
bool AlsaAnswers();
