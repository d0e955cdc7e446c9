#include "editor/XPatchButton.h"

#include "editor/TEditorForm.h"
#include "model/XPatch.h"

XPatchButton::XPatchButton(TEditorForm* editor, std::int32_t index, QWidget* parent)
    : XButton(parent), Index(index), Editor(editor) {
    Caption = SlotName(index);
}

// The slot has changed by the time the output can fail, so the button is filled in either case
// and the strip never shows another slot than the one being edited.
void XPatchButton::Click() {
    try {
        Editor->SelectPatch(Index);
    } catch (...) {
        XButton::Click();
        throw;
    }
    XButton::Click();
}
