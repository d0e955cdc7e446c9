/*
 * Works out MIDI messages from the difference between two patches, Held and WantedPatch. Know sets
 * both and Want only the second; TakePlan copies into Held just what it puts into the plan, so
 * whatever had to wait still differs at the next call.
 */
#include "explore/core/XEditBufferMirror.h"

#include "model/ParameterTable.h"

void XEditBufferMirror::Know(const XPatch& patch) {
    Held = patch;
    WantedPatch = patch;
    Known = true;
}

void XEditBufferMirror::Want(const XPatch& patch) {
    WantedPatch = patch;
}

bool XEditBufferMirror::Pending() const {
    return !Known || Held.Data != WantedPatch.Data;
}

bool XEditBufferMirror::NeedsDump() const {
    if (!Known)
        return true;
    for (const XParameterRow& row : ParameterTable()) {
        const auto index = std::size_t(row.Byte);
        // The sign test comes first, since a negative Byte cast to an index would read far outside
        // Data.
        if (row.Byte >= 0 && Held.Data[index] != WantedPatch.Data[index] &&
            SendingController(row.Byte) == 0)
            return true;
    }
    return false;
}

XEditBufferMirror::XSendPlan XEditBufferMirror::TakePlan(const TOnItsWay& mustWait) {
    XSendPlan plan;
    if (NeedsDump()) {
        if (mustWait && mustWait(0))
            return plan;
        plan.Dump = true;
        Held = WantedPatch;
        Known = true;
        return plan;
    }
    // In the order of the rows, as the window lists them.
    for (const XParameterRow& row : ParameterTable()) {
        const auto index = std::size_t(row.Byte);
        if (row.Byte < 0 || Held.Data[index] == WantedPatch.Data[index])
            continue;
        // Never 0 here, as NeedsDump has already sent such changes down the dump path.
        const int controller = SendingController(row.Byte);
        if (mustWait && mustWait(controller))
            continue;
        plan.ControlChanges.emplace_back(controller, WantedPatch.Data[index]);
        // A later row on the same byte now compares equal and is not sent again.
        Held.Data[index] = WantedPatch.Data[index];
    }
    return plan;
}

int SendingController(int byte) {
    for (const XParameterRow& row : ParameterTable()) {
        if (row.Byte == byte && row.Sends)
            return row.ControllerNumber;
    }
    return 0;
}
