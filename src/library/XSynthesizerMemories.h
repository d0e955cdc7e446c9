#pragma once

#include "library/XLibraryPatch.h"

#include <QString>
#include <array>
#include <optional>

// A synthesizer as the library knows it: the MIDI device it answers on and its Device ID.
struct XSynthesizerIdentity {
    QString Device;
    int DeviceId = 0;

    bool operator==(const XSynthesizerIdentity&) const = default;
};

// One memory of the synthesizer as the editor last sent it or received it.
struct XSynthesizerMemory {
    XPatchData Data{};
    qint64 TimeMs = 0; // when, milliseconds since the epoch

    bool operator==(const XSynthesizerMemory&) const = default;
};

// The twelve memories, A1 to C4; nothing for one not sent or received yet.
using XSynthesizerMemories = std::array<std::optional<XSynthesizerMemory>, PatchCount>;
