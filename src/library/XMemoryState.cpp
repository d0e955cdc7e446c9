/*
 * Matches the sounds stored for a synthesizer's memories with the library, asking for all of them
 * in one call, and words the outcome for display.
 */
#include "library/XMemoryState.h"

#include "library/XLibraryDatabase.h"

// Patch is read only for Known, which MemoryStates sets only when there is a patch.
QString XMemoryState::Text() const {
    switch (Kind) {
    case XKind::Known:
        return Patch->Name;
    case XKind::Changed:
        return QStringLiteral("changed on the synthesizer");
    case XKind::NotSeen:
        break;
    }
    return QStringLiteral("not seen yet");
}

XMemoryStates MemoryStates(XLibraryDatabase& database, const XSynthesizerIdentity& synthesizer) {
    const XSynthesizerMemories memories = database.Memories(synthesizer);
    std::vector<XPatchData> sounds;
    for (const auto& memory : memories) {
        if (memory)
            sounds.push_back(memory->Data);
    }
    const std::vector<std::optional<XLibraryPatch>> known = database.KnownSounds(sounds);
    XMemoryStates states;
    // Counts filled memories only, as sounds did: with slots 0 and 3 filled, known[1] belongs to
    // slot 3. Empty slots keep the default NotSeen.
    std::size_t next = 0;
    for (std::size_t slot = 0; slot < memories.size(); ++slot) {
        if (!memories[slot])
            continue;
        XMemoryState& state = states[slot];
        state.TimeMs = memories[slot]->TimeMs;
        state.Patch = known[next++];
        state.Kind = state.Patch ? XMemoryState::XKind::Known : XMemoryState::XKind::Changed;
    }
    return states;
}
