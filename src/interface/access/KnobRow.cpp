#include "interface/access/KnobRow.h"

#include "interface/controls/XEdit.h"
#include "interface/controls/XSlider.h"
#include "interface/params/XParamSlider.h"

namespace {

// A binder is a child of the window that shows its row, and has no meta-object of its own.
template <typename Matches> XParamSlider* FindRow(const QWidget& control, Matches matches) {
    const QWidget* window = control.window();
    if (!window)
        return nullptr;
    for (QObject* child : window->findChildren<QObject*>()) {
        auto* row = dynamic_cast<XParamSlider*>(child);
        if (row && matches(*row))
            return row;
    }
    return nullptr;
}

} // namespace

XParamSlider* KnobRow(const XSlider& knob) {
    return FindRow(knob, [&](XParamSlider& row) { return &row.Knob() == &knob; });
}

XParamSlider* FieldRow(const XEdit& field) {
    return FindRow(field, [&](XParamSlider& row) { return &row.NumericField() == &field; });
}

XEdit* KnobField(const XSlider& knob) {
    XParamSlider* row = KnobRow(knob);
    return row ? &row->NumericField() : nullptr;
}
