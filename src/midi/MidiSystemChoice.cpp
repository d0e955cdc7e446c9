/*
 * Picks a MIDI system from CORVANEL_MIDI_API and from what answers, ALSA ahead of JACK, and builds
 * the service for it. ChooseMidiApi only names the system and closes any client it opened to find
 * out, while MakeMidiServiceNow returns a usable service and turns a refusal or an absence into a
 * note. PrepareMidiService leaves a deferred service in Prepared for the next MakeMidiService to
 * take, so it must run before that call to have an effect.
 */
#include "midi/MidiSystemChoice.h"

#include "midi/JackMidiService.h"
#include "midi/MidiLibraries.h"
#include "midi/PendingMidiService.h"
#include "midi/RtMidiService.h"

#include <alsa/asoundlib.h>
#include <cstdlib>
#include <jack/jack.h>
#include <mutex>
#include <optional>
#include <unistd.h>

namespace {

// Must stay nonzero, because a MidiError never carries code 0.
constexpr std::int32_t RefusedApiCode = 9;

const std::string StartOne = "Load the ALSA sequencer module (modprobe snd-seq) or start a JACK "
                             "server (jackd), then start the program again; until then it works "
                             "without MIDI.";

// The variable's value when it is set and not empty.
std::optional<std::string> AskedApi() {
    const char* asked = std::getenv("CORVANEL_MIDI_API");
    if (!asked || !*asked)
        return std::nullopt;
    return std::string(asked);
}

// The match is exact and case-sensitive, so "ALSA" is refused.
bool Known(const std::string& api) {
    return api == "alsa" || api == "jack" || api == "none";
}

std::string RefusalText(const std::string& api) {
    return "CORVANEL_MIDI_API is \"" + api +
           "\", which names no MIDI system; the accepted "
           "values are " +
           AcceptedMidiApis + ".";
}

bool JackAnswers() {
    SilenceMidiLibraries();
    jack_status_t status;
    // JackNoStartServer keeps the call from launching a server, so success means that one was
    // already running.
    jack_client_t* probe = jack_client_open("CorvanelProbe", JackNoStartServer, &status);
    if (!probe)
        return false;
    jack_client_close(probe);
    return true;
}

std::string NoteFor(const std::optional<std::string>& asked) {
    if (asked == "alsa")
        return "The ALSA sequencer does not answer (CORVANEL_MIDI_API is alsa). " + StartOne;
    if (asked == "jack")
        return "No JACK server answers (CORVANEL_MIDI_API is jack). " + StartOne;
    return "No MIDI system answers: neither the ALSA sequencer nor a JACK server. " + StartOne;
}

std::shared_ptr<MidiService> WithoutMidi(MidiNote note) {
    return std::make_shared<RtMidiService>(MidiSystem::None, std::move(note));
}

// JACK is tried by opening the service's own client, so that start-up opens one client, not a
// probe and then another.
std::shared_ptr<MidiService> MakeMidiServiceNow() {
    const std::optional<std::string> asked = AskedApi();
    if (asked && !Known(*asked))
        return WithoutMidi({RefusalText(*asked), true});
    if (asked == "none")
        return WithoutMidi({});
    // An unset variable equals neither name, so ALSA and then JACK are tried; "alsa" rules out the
    // JACK attempt below and "jack" rules out this one.
    if (asked != "jack" && AlsaAnswers())
        return std::make_shared<RtMidiService>(MidiSystem::Alsa);
    if (asked != "alsa") {
        if (std::shared_ptr<JackMidiService> jack = JackMidiService::Connect())
            return jack;
    }
    return WithoutMidi({NoteFor(asked), false});
}

std::mutex PreparedMutex;
std::shared_ptr<MidiService> Prepared; // guarded by PreparedMutex

} // namespace

const char* const AcceptedMidiApis = "alsa, jack and none";

bool AlsaAnswers() {
    // The duplex open below needs both reading and writing, so a missing or forbidden device node
    // settles the answer without calling libasound.
    if (access("/dev/snd/seq", R_OK | W_OK) != 0)
        return false;
    SilenceMidiLibraries();
    snd_seq_t* probe = nullptr;
    if (snd_seq_open(&probe, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) < 0)
        return false;
    snd_seq_close(probe);
    return true;
}

MidiSystem ChooseMidiApi() {
    const std::optional<std::string> asked = AskedApi();
    if (asked && !Known(*asked))
        throw MidiError(RefusedApiCode, RefusalText(*asked));
    if (asked == "none")
        return MidiSystem::None;
    if (asked == "alsa")
        return AlsaAnswers() ? MidiSystem::Alsa : MidiSystem::None;
    if (asked == "jack")
        return JackAnswers() ? MidiSystem::Jack : MidiSystem::None;
    if (AlsaAnswers())
        return MidiSystem::Alsa;
    return JackAnswers() ? MidiSystem::Jack : MidiSystem::None;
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

void PrepareMidiService() {
    std::lock_guard lock(PreparedMutex);
    // A service still waiting to be taken is kept. Only the object is made here; its thread starts
    // at its own Prepare or at the first operation that needs the service.
    if (!Prepared)
        Prepared = std::make_shared<PendingMidiService>(MakeMidiServiceNow);
}

std::shared_ptr<MidiService> MakeMidiService() {
    std::shared_ptr<MidiService> prepared;
    {
        std::lock_guard lock(PreparedMutex);
        // Moving leaves Prepared null, so a later call makes its service directly. The lock ends
        // before that, since opening a JACK client can take a while.
        prepared = std::move(Prepared);
    }
    return prepared ? prepared : MakeMidiServiceNow();
}
