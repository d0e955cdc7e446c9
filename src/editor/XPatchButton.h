#pragma once

#include "interface/controls/XButton.h"

#include <cstdint>
#include <functional>

class QMimeData;
class XPatch;

// A slot button of the top strip. It has no OnClick, so it is a switch whose filled look marks
// the current slot; what a click or a drop means is the window's to decide.
class XPatchButton : public XButton {
public:
    XPatchButton(std::int32_t index, QWidget* parent);

    std::int32_t Index = 0;
    // A click asks for the slot; the window selects it, or refuses while it is busy.
    std::function<void(std::int32_t index)> OnSelect;
    // A patch dropped from the library, for this slot.
    std::function<void(const XPatch& patch, std::int32_t index)> OnPatchDropped;

    void Click() override;
    // The filled look of the current slot, after the window has selected it.
    void ShowSelected();
    // What a drop does: a patch from the library goes to OnPatchDropped. Answers whether the
    // dropped data held one.
    bool DropPatch(const QMimeData& dropped);

protected:
    // A patch dragged from the library lands in this slot.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};
