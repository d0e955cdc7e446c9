/*
 * Turns clicks and library drops on a slot button into callbacks that carry its Index. Neither
 * sets Active; that waits for ShowSelected, so a refused click leaves the mark where it was.
 */
#include "editor/XPatchButton.h"

#include "interface/services/ErrorGuard.h"
#include "interface/services/Focus.h"
#include "librarywindow/PatchMime.h"
#include "model/XPatch.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

XPatchButton::XPatchButton(std::int32_t index, QWidget* parent) : XButton(parent), Index(index) {
    Caption = SlotName(index);
    setAcceptDrops(true);
}

void XPatchButton::dragEnterEvent(QDragEnterEvent* event) {
    // Only the format is checked while dragging; the patch is decoded on the drop, so an accepted
    // drag can still yield none.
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
    if (OnPatchDropped)
        OnPatchDropped(*patch, Index);
    return true;
}

void XPatchButton::Click() {
    if (OnSelect)
        OnSelect(Index);
}

void XPatchButton::ShowSelected() {
    FocusParent(parentWidget());
    Active = true;
    repaint();
}
