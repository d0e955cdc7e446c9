#include "explore/core/XEditBufferMirror.h"

#include "model/ParameterTable.h"

void XEditBufferMirror::Know(const XPatch& patch) {
    held = patch;
    wanted = patch;
    known = true;
}

void XEditBufferMirror::Want(const XPatch& patch) {
    wanted = patch;
}

bool XEditBufferMirror::Pending() const {
    return !known || held.Data != wanted.Data;
}

XEditBufferMirror::XSendPlan XEditBufferMirror::TakePlan() {
    XSendPlan plan;
    // In the order of the rows, as the window lists them.
    for (const XParameterRow& row : ParameterTable()) {
        if (row.Byte < 0 || plan.Dump)
            continue;
        const auto index = std::size_t(row.Byte);
        if (known && held.Data[index] == wanted.Data[index])
            continue;
        const int controller = SendingController(row.Byte);
        if (!known || controller == 0)
            plan.Dump = true;
        else
            plan.ControlChanges.emplace_back(controller, wanted.Data[index]);
    }
    if (plan.Dump)
        plan.ControlChanges.clear();
    held = wanted;
    known = true;
    return plan;
}

int SendingController(int byte) {
    for (const XParameterRow& row : ParameterTable()) {
        if (row.Byte == byte && row.Sends)
            return row.ControllerNumber;
    }
    return 0;
}
