#pragma once

#include "model/XPatch.h"

#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

using XBank = std::array<XPatch, PatchCount>;

// What one step changed in one patch: only the bytes that differ, and the name when it did.
struct XPatchDelta {
    struct XByte {
        std::uint8_t Index = 0;
        std::uint8_t Before = 0;
        std::uint8_t After = 0;
    };
    int Slot = 0;
    std::vector<XByte> Bytes;
    bool NameChanged = false;
    QString NameBefore;
    QString NameAfter;
};

// One step of the bank's history: an edit, a received patch or bank, an import, a paste.
struct XHistoryStep {
    std::vector<XPatchDelta> Patches;
    // The change came in from the synthesizer (a knob turned on its panel).
    bool FromMidi = false;
};

// Every change to the bank in order, to be taken back and done again. It keeps the bank as it
// stood after the last step and records a new step as the difference to it, so a step holds
// only what changed and memory stays bounded by Depth steps. Only the window thread uses it.
class XBankHistory {
public:
    explicit XBankHistory(std::size_t depth = 10000);

    // Starts a new history from Bank: nothing to undo or redo.
    void Reset(const XBank& bank);
    // Takes Bank as it is now without a step, for a change that is no edit (a compare swap).
    void Accept(const XBank& bank);
    // Records what changed since the last step as one step, and empties the redo list; answers
    // whether anything had changed. Changes of one byte (or of one name) of the same patch in a
    // row from the synthesizer's panel (or of the name as it is typed) join the step before.
    bool Record(const XBank& bank, bool fromMidi);

    bool CanUndo() const { return !Done.empty(); }
    bool CanRedo() const { return !Undone.empty(); }
    std::size_t UndoCount() const { return Done.size(); }
    std::size_t RedoCount() const { return Undone.size(); }

    // Puts Bank back as it was before the last step (Undo) or after the step undone last
    // (Redo); answers that step, or nullptr when there is none. Bank must hold no unrecorded
    // change: Record first.
    const XHistoryStep* Undo(XBank& bank);
    const XHistoryStep* Redo(XBank& bank);

    // What the steps take in memory, roughly: for the benchmark's bound.
    std::size_t MemoryBytes() const;

private:
    bool JoinsLast(const XHistoryStep& step) const;

    std::size_t Depth;
    XBank Snapshot;
    std::deque<XHistoryStep> Done;
    std::vector<XHistoryStep> Undone;
};
