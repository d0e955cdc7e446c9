#pragma once

#include "interface/controls/XButton.h"

#include <cstdint>

class QMimeData;
class TEditorForm;

// A slot button of the top strip. It has no OnClick, so it is a switch whose filled look marks
// the current slot; its click makes its slot current in the editor first.
class XPatchButton : public XButton {
public:
    XPatchButton(TEditorForm* editor, std::int32_t index, QWidget* parent);

    std::int32_t Index = 0;
    TEditorForm* Editor = nullptr;

    void Click() override;
    // What a drop does: a patch from the library lands in this slot. Answers whether the
    // dropped data held one.
    bool DropPatch(const QMimeData& dropped);

protected:
    // A patch dragged from the library lands in this slot.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};
