#pragma once

#include "model/XPatch.h"

#include <cstdint>
#include <utility>
#include <vector>

// What the synthesizer's edit buffer holds as far as the explore tools know, and what to send
// to make it hold another patch: the control change of every row whose value changed, or, when
// a changed row has no control change of its own (or the buffer's content is unknown), one
// dump of the whole patch. The caller sends a plan at most once per MIDI period, so that a drag
// or a sweep that changes a row many times within one period sends it once.
class XEditBufferMirror {
public:
    struct XSendPlan {
        std::vector<std::pair<int, int>> ControlChanges; // controller number, value
        bool Dump = false;
        bool Empty() const { return ControlChanges.empty() && !Dump; }
    };

    // The edit buffer holds Patch (the editor has just sent it).
    void Know(const XPatch& patch);
    // The edit buffer should hold Patch at the next plan.
    void Want(const XPatch& patch);
    const XPatch& Wanted() const { return wanted; }
    bool Pending() const;
    // What to send to bring the edit buffer from what it holds to what is wanted; from then on
    // it is taken to hold the wanted patch.
    XSendPlan TakePlan();

private:
    XPatch held;
    XPatch wanted;
    bool known = false;
};

// The controller number that sends patch byte Byte when its row is edited; 0 when none does.
int SendingController(int byte);
