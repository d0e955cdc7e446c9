#pragma once

#include "library/XLibraryPatch.h"
#include "library/XSynthesizerMemories.h"

#include <array>
#include <optional>

class XLibraryDatabase;

// What the library says of one memory of the synthesizer: the library patch its sound is, or
// that it holds a sound the library does not know, or that it was never sent or received.
struct XMemoryState {
    enum class XKind { NotSeen, Known, Changed };
    XKind Kind = XKind::NotSeen;
    std::optional<XLibraryPatch> Patch; // set when Known
    qint64 TimeMs = 0;                  // when it was last sent or received

    // "Organ Blend", "changed on the synthesizer", "not seen yet".
    QString Text() const;
};
using XMemoryStates = std::array<XMemoryState, PatchCount>;

// The twelve memories of Synthesizer as the index holds them, each matched with the library.
XMemoryStates MemoryStates(XLibraryDatabase& database, const XSynthesizerIdentity& synthesizer);
