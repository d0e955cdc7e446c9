#include "interface/access/KnobRow.h"

#include "interface/controls/XEdit.h"
#include "interface/controls/XSlider.h"
#include "interface/params/XParamSlider.h"

// A binder is a child of the window that shows its row, and has no meta-object of its own.
XParamSlider* KnobRow(const XSlider& knob) {
    const QWidget* window = knob.window();
    if (!window)
        return nullptr;
    for (QObject* child : window->findChildren<QObject*>()) {
        auto* row = dynamic_cast<XParamSlider*>(child);
        if (row && &row->Knob() == &knob)
            return row;
    }
    return nullptr;
}

XEdit* KnobField(const XSlider& knob) {
    XParamSlider* row = KnobRow(knob);
    return row ? &row->NumericField() : nullptr;
}
