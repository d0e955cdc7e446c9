/*
 * Keeps undo and redo as lists of differences between successive states of the bank. Record
 * compares the bank with Snapshot, and the resulting step moves between Done and Undone as it is
 * undone and redone. Snapshot must equal the bank after each operation, or the next Record would
 * take an old change for a new one.
 */
#include "model/XBankHistory.h"

namespace {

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

// Writes only the bytes and names the step lists. An unrecorded change elsewhere would survive and
// then vanish into Snapshot, which is why Record has to run before Undo or Redo.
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

// Snapshot begins as twelve nameless patches of zero bytes, so without a Reset first, the loaded
// bank would itself be recorded as a step.
XBankHistory::XBankHistory(std::size_t stepDepth) : Depth(stepDepth) {}

void XBankHistory::Reset(const XBank& bank) {
    Snapshot = bank;
    Done.clear();
    Undone.clear();
}

void XBankHistory::Accept(const XBank& bank) {
    Snapshot = bank;
}

bool XBankHistory::JoinsLast(const XHistoryStep& step) const {
    if (Done.empty() || !IsSingleChange(step) || !IsSingleChange(Done.back()))
        return false;
    const XPatchDelta& next = step.Patches.front();
    const XPatchDelta& last = Done.back().Patches.front();
    if (next.Slot != last.Slot)
        return false;
    // Name changes join whatever their source; byte changes further down join only when both steps
    // came from the synthesizer.
    if (next.NameChanged)
        return last.NameChanged;
    // The last step may be a name change with no bytes, so emptiness is tested before front() is
    // used.
    return step.FromMidi && Done.back().FromMidi && !last.Bytes.empty() &&
           last.Bytes.front().Index == next.Bytes.front().Index;
}

bool XBankHistory::Record(const XBank& bank, bool fromMidi) {
    XHistoryStep step;
    step.FromMidi = fromMidi;
    for (int slot = 0; slot < PatchCount; ++slot) {
        XPatchDelta delta = Difference(Snapshot[std::size_t(slot)], bank[std::size_t(slot)], slot);
        if (!delta.Bytes.empty() || delta.NameChanged)
            step.Patches.push_back(std::move(delta));
    }
    // Returning here leaves the redo list intact when nothing has changed.
    if (step.Patches.empty())
        return false;
    Snapshot = bank;
    Undone.clear();
    // Only the After side moves on, so 32 to 33 followed by 33 to 40 becomes one step from 32 to
    // 40, and one Undo returns to 32.
    if (JoinsLast(step)) {
        XPatchDelta& last = Done.back().Patches.front();
        const XPatchDelta& next = step.Patches.front();
        if (next.NameChanged)
            last.NameAfter = next.NameAfter;
        else
            last.Bytes.front().After = next.Bytes.front().After;
        return true;
    }
    Done.push_back(std::move(step));
    // The oldest step is dropped first. Undone needs no limit of its own, as it receives steps
    // only from Done.
    if (Done.size() > Depth)
        Done.pop_front();
    return true;
}

const XHistoryStep* XBankHistory::Undo(XBank& bank) {
    if (Done.empty())
        return nullptr;
    // The step is moved before it is applied, so that the returned pointer refers to its new
    // place. That pointer holds only until the history is next changed.
    Undone.push_back(std::move(Done.back()));
    Done.pop_back();
    Apply(Undone.back(), bank, false);
    Snapshot = bank;
    return &Undone.back();
}

const XHistoryStep* XBankHistory::Redo(XBank& bank) {
    if (Undone.empty())
        return nullptr;
    Done.push_back(std::move(Undone.back()));
    Undone.pop_back();
    Apply(Done.back(), bank, true);
    Snapshot = bank;
    return &Done.back();
}

// Counts reserved capacity rather than used size, and two bytes for each QString character.
// Snapshot is left out, and a string buffer shared between steps is counted each time.
std::size_t XBankHistory::MemoryBytes() const {
    std::size_t bytes = 0;
    const auto count = [&bytes](const XHistoryStep& step) {
        bytes += sizeof(XHistoryStep) + step.Patches.capacity() * sizeof(XPatchDelta);
        for (const XPatchDelta& delta : step.Patches)
            bytes += delta.Bytes.capacity() * sizeof(XPatchDelta::XByte) +
                     std::size_t(delta.NameBefore.capacity() + delta.NameAfter.capacity()) * 2;
    };
    for (const XHistoryStep& step : Done)
        count(step);
    for (const XHistoryStep& step : Undone)
        count(step);
    return bytes;
}
