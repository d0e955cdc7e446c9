#include "editor/XPatchButton.h"

#include "editor/TEditorForm.h"
#include "interface/services/ErrorGuard.h"
#include "librarywindow/PatchMime.h"
#include "model/XPatch.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

XPatchButton::XPatchButton(TEditorForm* editor, std::int32_t index, QWidget* parent)
    : XButton(parent), Index(index), Editor(editor) {
    Caption = SlotName(index);
    setAcceptDrops(true);
}

void XPatchButton::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasFormat(PatchMimeType))
        event->acceptProposedAction();
}

void XPatchButton::dropEvent(QDropEvent* event) {
    Guarded([&] {
        if (DropPatch(*event->mimeData()))
            event->acceptProposedAction();
    });
}

bool XPatchButton::DropPatch(const QMimeData& dropped) {
    const std::optional<XPatch> patch = PatchFromMimeData(dropped);
    if (!patch)
        return false;
    Editor->CopyPatchToSlot(*patch, Index);
    return true;
}

// The slot has changed by the time the output can fail, so the button is filled in either case
// and the strip never shows another slot than the one being edited.
void XPatchButton::Click() {
    if (!Editor->SlotClickAllowed())
        return;
    try {
        Editor->SelectPatch(Index);
    } catch (...) {
        XButton::Click();
        throw;
    }
    XButton::Click();
}
