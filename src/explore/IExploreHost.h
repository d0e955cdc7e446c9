#pragma once

#include "model/XPatch.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

class XRegistry;

// What the Explore window asks of the editor: the bank and its current slot, the bank's history,
// and the synthesizer's edit buffer. The window decides what to send; the host only sends it.
class IExploreHost {
public:
    virtual ~IExploreHost() = default;

    virtual int CurrentSlot() const = 0;
    virtual const XPatch& Slot(int index) const = 0;
    // While the host is busy (a transfer runs) the window changes nothing and sends nothing.
    virtual bool Busy() const = 0;

    // Patch's parameter bytes become the current slot's as one step of the bank's history; the
    // controls show them and the bank is marked modified. Nothing is sent: the window sends.
    virtual void ApplyToCurrent(const XPatch& patch) = 0;
    // Takes back the last step of the bank's history as the editor's own Ctrl+Z does, sending
    // what it changes; the edit buffer then holds the current patch again.
    virtual void Undo() = 0;
    virtual void Redo() = 0;
    // How many steps can be taken back, to tell whether the last one is still the window's.
    virtual std::size_t UndoCount() const = 0;

    // Asks the synthesizer for its edit buffer and answers what came, with the current patch's
    // name; nothing when no answer came or it was refused (the host has said why).
    virtual std::optional<XPatch> ReceiveEditBuffer() = 0;

    // To the synthesizer's edit buffer on its channel; nothing without an output.
    // A control change may take the place of the same controller's previous one while that
    // still waits at the output.
    virtual void SendControlChange(int number, int value) = 0;
    virtual void SendDump(const XPatch& patch) = 0;
    // Whether the output itself keeps a controller to one message per MIDI period (the newest
    // value taking the place of one that has not left), so that a row's change may go at once.
    virtual bool KeepsLatestControl() const { return false; }

    // The wall clock's stand-in for a MIDI period, where no cycles can be asked: one JACK period
    // of 256 frames at 48 kHz.
    static constexpr std::uint64_t WallPeriodNanoseconds = 5'333'334;
    // Where the output stands, so that a row leaves at most once per MIDI period: the mark of
    // everything sent so far, and whether all that was sent up to Mark has left in a cycle that
    // has ended (so that what is sent now leaves in a later one). Without cycles to ask, a mark
    // is taken to leave one wall-clock period after its send.
    virtual std::uint64_t SentMark() const { return WallNanoseconds() + WallPeriodNanoseconds; }
    virtual bool MarkLeft(std::uint64_t mark) const { return WallNanoseconds() >= mark; }

    // Opens the library, where "Explore Target" on a patch hands it to the window as a target
    // (TExploreForm::SetLibraryTarget).
    virtual void PickInLibrary() = 0;

    // The per-user settings store, where the window keeps its locks.
    virtual XRegistry& Settings() = 0;

protected:
    static std::uint64_t WallNanoseconds() {
        return std::uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count());
    }
};
