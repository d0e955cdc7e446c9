/*
 * Turns one environment variable into a ready service. The value is checked first, so an unknown
 * one is refused before any system is probed; then ALSA and JACK are tried in that order, as far
 * as the value allows, and when neither answers the result is a service without devices that
 * carries a note. The probes run on the calling thread, which the pending variant moves off its
 * caller.
 */
#include "midi/MidiSystemChoice.h"

#include "midi/JackMidiService.h"
#include "midi/MidiLibraries.h"
#include "midi/PendingMidiService.h"
#include "midi/RtMidiService.h"

#include <alsa/asoundlib.h>
#include <cstdlib>
#include <unistd.h>

namespace {

const std::string StartOne = "Load the ALSA sequencer module (modprobe snd-seq) or start a JACK "
                             "server (jackd), then start the program again; until then it works "
                             "without MIDI.";

// The variable's value, empty when it is not set.
std::string AskedApi() {
    const char* asked = std::getenv("CORVANEL_MIDI_API");
    return asked ? asked : "";
}

// The match is exact and case-sensitive: "ALSA" is refused, while a variable set to nothing counts
// as unset.
bool Known(const std::string& api) {
    return api.empty() || api == "alsa" || api == "jack" || api == "none";
}

std::string RefusalText(const std::string& api) {
    return "CORVANEL_MIDI_API is \"" + api +
           "\", which names no MIDI system; the accepted "
           "values are " +
           AcceptedMidiApis + ".";
}

std::string NoteFor(const std::string& asked) {
    if (asked == "alsa")
        return "The ALSA sequencer does not answer (CORVANEL_MIDI_API is alsa). " + StartOne;
    if (asked == "jack")
        return "No JACK server answers (CORVANEL_MIDI_API is jack). " + StartOne;
    return "No MIDI system answers: neither the ALSA sequencer nor a JACK server. " + StartOne;
}

std::shared_ptr<MidiService> WithoutMidi(MidiNote note) {
    return std::make_shared<RtMidiService>(MidiSystem::None, std::move(note));
}

} // namespace

const char* const AcceptedMidiApis = "alsa, jack and none";

bool AlsaAnswers() {
    // Both rights are needed because the probe below opens the sequencer for duplex use.
    if (access("/dev/snd/seq", R_OK | W_OK) != 0)
        return false;
    SilenceMidiLibraries();
    snd_seq_t* probe = nullptr;
    if (snd_seq_open(&probe, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) < 0)
        return false;
    snd_seq_close(probe);
    return true;
}

MidiChoice ChooseMidiService() {
    const std::string asked = AskedApi();
    if (!Known(asked))
        return {MidiSystem::None, asked, WithoutMidi({RefusalText(asked), true})};
    if (asked == "none")
        return {MidiSystem::None, asked, WithoutMidi({})};
    // With no value, a failed ALSA probe falls through to JACK; with "alsa" it skips JACK and ends
    // at the note.
    if (asked != "jack" && AlsaAnswers())
        return {MidiSystem::Alsa, asked, std::make_shared<RtMidiService>(MidiSystem::Alsa)};
    if (asked != "alsa") {
        // A null result means no connection and falls through to the note.
        if (std::shared_ptr<JackMidiService> jack = JackMidiService::Connect())
            return {MidiSystem::Jack, asked, jack};
    }
    return {MidiSystem::None, asked, WithoutMidi({NoteFor(asked), false})};
}

std::shared_ptr<MidiService> MakePendingMidiService() {
    // The variable is read when the making runs, not here, and only the service of the choice is
    // kept.
    return std::make_shared<PendingMidiService>([] { return ChooseMidiService().Service; });
}

const char* MidiSystemName(MidiSystem system) {
    switch (system) {
    case MidiSystem::Alsa:
        return "alsa";
    case MidiSystem::Jack:
        return "jack";
    case MidiSystem::None:
        break;
    }
    return "none";
}
