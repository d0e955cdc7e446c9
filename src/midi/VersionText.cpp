/*
 * Builds the version report as one string, asking Qt and RtMidi for their versions and RtMidi for
 * its compiled systems.
 */
#include "midi/VersionText.h"

#include <QtGlobal>
#include <RtMidi.h>
#include <algorithm>

namespace {

// The systems CORVANEL_MIDI_API can choose, as far as this RtMidi was built with them.
std::string BuiltInSystems() {
    std::vector<RtMidi::Api> compiled;
    RtMidi::getCompiledApi(compiled);
    std::string systems;
    // The order here is the order in the text; with both built in it reads "alsa (ALSA sequencer),
    // jack (JACK)".
    for (const auto& [api, name] : {std::pair{RtMidi::LINUX_ALSA, "alsa (ALSA sequencer)"},
                                    std::pair{RtMidi::UNIX_JACK, "jack (JACK)"}}) {
        if (std::ranges::find(compiled, api) == compiled.end())
            continue;
        systems += systems.empty() ? "" : ", ";
        systems += name;
    }
    return systems.empty() ? "none" : systems;
}

} // namespace

std::string VersionText(const std::string& firstLine) {
    // qVersion gives the Qt running now, QT_VERSION_STR the one compiled against; they can differ.
    return firstLine + "\nQt " + qVersion() + " (built with " + QT_VERSION_STR + ")\nRtMidi " +
           RtMidi::getVersion() + "\nMIDI systems: " + BuiltInSystems() + "\n";
}
