#pragma once

#include "model/XPatch.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

class InProcessMidiService;

// The synthesizer on the far side of the in-process MIDI service. It reads what the editor sent
// since its last turn, keeps the program changes and the dumps it is sent in its memories, and
// answers each sound request with a dump, or with the fault chosen for that patch number. It
// acts only when Serve is called, so a test decides exactly when the answer arrives, typically
// from the clock while the editor waits.
class ScriptedSynth {
public:
    enum class TReply {
        Dump,
        Silent,
        BadChecksum,
        // The first half of the dump only.
        Partial,
        // Another maker's System Exclusive message.
        Foreign,
        // A valid dump carrying another patch number.
        OtherNumber,
    };

    // ToEditor is the input device of the editor that the synthesizer sends to, FromEditor the
    // output device that the editor sends to.
    ScriptedSynth(InProcessMidiService& service, int toEditor, int fromEditor);

    // Answers the requests sent since the last call; returns once the answers are delivered.
    void Serve();

    std::array<XPatch, PatchCount> Memories{};
    XPatch EditBuffer;
    std::map<int, TReply> Faults;
    // The last program change received; -1 before the first.
    int Program = -1;

    // The dump that the synthesizer sends for patch Number when it answers properly.
    std::vector<std::uint8_t> Dump(int number) const;

private:
    void Take(const std::vector<std::uint8_t>& message);
    void Answer(int number);

    InProcessMidiService& Service;
    int ToEditor;
    int FromEditor;
    std::size_t Seen = 0;
};
