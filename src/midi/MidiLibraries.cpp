/*
 * Swaps the process-wide message handlers of both libraries for empty ones.
 */
#include "midi/MidiLibraries.h"

#include <alsa/asoundlib.h>
#include <cstdlib>
#include <jack/jack.h>
#include <mutex>

namespace {

void IgnoreJackMessage(const char*) {}

void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

} // namespace

bool MidiVerbose() {
    // Only presence counts: even an empty value or 0 means verbose.
    return std::getenv("CORVANEL_MIDI_VERBOSE") != nullptr;
}

void SilenceMidiLibraries() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Returning here also uses up the once flag, so a later change of the variable has no
        // effect on the handlers.
        if (MidiVerbose())
            return;
        jack_set_error_function(IgnoreJackMessage);
        jack_set_info_function(IgnoreJackMessage);
        snd_lib_error_set_handler(IgnoreAlsaMessage);
    });
}
