/*
 * Records bank edits as differences from a stored snapshot and replays them in either direction.
 * Record compares the bank with the snapshot, then adds a step or merges it into the last one.
 * Undo and Redo move a step between the two lists, apply it to the bank and take the result as the
 * new snapshot, so the next Record sees only later edits.
 */
#include "model/XBankHistory.h"

namespace {

// Equal patches give a delta with no Bytes and NameChanged false, which Record drops.
XPatchDelta Difference(const XPatch& before, const XPatch& after, int slot) {
    XPatchDelta delta;
    delta.Slot = slot;
    for (int index = 0; index < PatchByteCount; ++index) {
        const std::uint8_t was = before.Data[index];
        const std::uint8_t now = after.Data[index];
        if (was != now)
            delta.Bytes.push_back({std::uint8_t(index), was, now});
    }
    if (before.Name != after.Name) {
        delta.NameChanged = true;
        delta.NameBefore = before.Name;
        delta.NameAfter = after.Name;
    }
    return delta;
}

// Steps hold absolute values, and a slot or byte index occurs once per step, so the same loop
// order serves both directions.
void Apply(const XHistoryStep& step, XBank& bank, bool forward) {
    for (const XPatchDelta& delta : step.Patches) {
        XPatch& patch = bank[std::size_t(delta.Slot)];
        for (const XPatchDelta::XByte& byte : delta.Bytes)
            patch.Data[byte.Index] = forward ? byte.After : byte.Before;
        if (delta.NameChanged)
            patch.Name = forward ? delta.NameAfter : delta.NameBefore;
    }
}

// A single byte or the name alone of one patch.
bool IsSingleChange(const XHistoryStep& step) {
    if (step.Patches.size() != 1)
        return false;
    const XPatchDelta& delta = step.Patches.front();
    return (delta.Bytes.size() == 1 && !delta.NameChanged) ||
           (delta.Bytes.empty() && delta.NameChanged);
}

} // namespace

XBankHistory::XBankHistory(std::size_t stepDepth) : depth(stepDepth) {}

void XBankHistory::Reset(const XBank& bank) {
    snapshot = bank;
    done.clear();
    undone.clear();
}

// Both lists stay, so earlier steps can still be undone on top of the accepted bank.
void XBankHistory::Accept(const XBank& bank) {
    snapshot = bank;
}

bool XBankHistory::JoinsLast(const XHistoryStep& step) const {
    if (done.empty() || !IsSingleChange(step) || !IsSingleChange(done.back()))
        return false;
    const XPatchDelta& next = step.Patches.front();
    const XPatchDelta& last = done.back().Patches.front();
    if (next.Slot != last.Slot)
        return false;
    // Name changes join whatever their FromMidi; the flag matters only for bytes.
    if (next.NameChanged)
        return last.NameChanged;
    // Panel steps 10 to 11 and 11 to 12 on the same index join as 10 to 12. A name step has no
    // Bytes, so the empty test must come before front().
    return step.FromMidi && done.back().FromMidi && !last.Bytes.empty() &&
           last.Bytes.front().Index == next.Bytes.front().Index;
}

bool XBankHistory::Record(const XBank& bank, bool fromMidi) {
    XHistoryStep step;
    step.FromMidi = fromMidi;
    for (int slot = 0; slot < PatchCount; ++slot) {
        XPatchDelta delta = Difference(snapshot[std::size_t(slot)], bank[std::size_t(slot)], slot);
        if (!delta.Bytes.empty() || delta.NameChanged)
            step.Patches.push_back(std::move(delta));
    }
    if (step.Patches.empty())
        return false;
    snapshot = bank;
    // Undone steps lead on from a state this change has replaced, so they go even when it joins
    // the last step.
    undone.clear();
    if (JoinsLast(step)) {
        // Only the After side moves; Before keeps the value from the start of the run, so one Undo
        // takes back the whole run.
        XPatchDelta& last = done.back().Patches.front();
        const XPatchDelta& next = step.Patches.front();
        if (next.NameChanged)
            last.NameAfter = next.NameAfter;
        else
            last.Bytes.front().After = next.Bytes.front().After;
        return true;
    }
    done.push_back(std::move(step));
    // At most one step is added per call, so dropping the single oldest one restores the limit.
    if (done.size() > depth)
        done.pop_front();
    return true;
}

const XHistoryStep* XBankHistory::Undo(XBank& bank) {
    if (done.empty())
        return nullptr;
    undone.push_back(std::move(done.back()));
    done.pop_back();
    Apply(undone.back(), bank, false);
    // An unrecorded change in the bank would be absorbed here and never become a step.
    snapshot = bank;
    // Points into the list, so it is valid only until the history next changes.
    return &undone.back();
}

const XHistoryStep* XBankHistory::Redo(XBank& bank) {
    if (undone.empty())
        return nullptr;
    // Needs no depth check: Record empties undone, so both lists together never exceed depth.
    done.push_back(std::move(undone.back()));
    undone.pop_back();
    Apply(done.back(), bank, true);
    snapshot = bank;
    return &done.back();
}

// Counts reserved capacity rather than used size, and two bytes per QString character; the
// snapshot is left out.
std::size_t XBankHistory::MemoryBytes() const {
    std::size_t bytes = 0;
    const auto count = [&bytes](const XHistoryStep& step) {
        bytes += sizeof(XHistoryStep) + step.Patches.capacity() * sizeof(XPatchDelta);
        for (const XPatchDelta& delta : step.Patches)
            bytes += delta.Bytes.capacity() * sizeof(XPatchDelta::XByte) +
                     std::size_t(delta.NameBefore.capacity() + delta.NameAfter.capacity()) * 2;
    };
    for (const XHistoryStep& step : done)
        count(step);
    for (const XHistoryStep& step : undone)
        count(step);
    return bytes;
}
