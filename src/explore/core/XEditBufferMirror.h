#pragma once

#include "model/XPatch.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

// What the synthesizer's edit buffer holds as far as the explore tools know, and what to send
// to make it hold another patch: the control change of every row whose value changed, or, when
// a changed row has no control change of its own (or the buffer's content is unknown), one
// dump of the whole patch. The caller says which messages may not go yet, so that a drag or a
// sweep that changes a row many times within one MIDI period sends it once.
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
    const XPatch& Wanted() const { return WantedPatch; }
    bool Pending() const;
    // Answers whether the message of a controller number (0 for the dump) must wait.
    using TOnItsWay = std::function<bool(int controller)>;
    // What to send to bring the edit buffer from what it holds to what is wanted; from then on
    // it is taken to hold what the plan sends. A row whose controller must wait stays wanted
    // with its newest value, and so does the whole patch while a dump must wait.
    XSendPlan TakePlan(const TOnItsWay& mustWait = nullptr);

private:
    bool NeedsDump() const;

    XPatch Held;
    XPatch WantedPatch;
    bool Known = false;
};

// The controller number that sends patch byte Byte when its row is edited; 0 when none does.
int SendingController(int byte);
