#include "editor/XPatchButton.h"

#include "editor/TEditorForm.h"
#include "editor/model/XPatch.h"

XPatchButton::XPatchButton(TEditorForm* Editor, std::int32_t Index, QWidget* Parent)
    : XButton(Parent), Index(Index), Editor(Editor) {
    Caption = SlotName(Index);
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
