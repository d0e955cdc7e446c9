#pragma once

#include "interface/controls/XControl.h"

// The container of the parameter rows. It never scrolls: the window is sized so that every row
// fits. A click on its empty area takes the keyboard focus when the Shortcuts setting is on,
// so that the window's keys reach the rows.
class XScrollBox : public XControl {
public:
    explicit XScrollBox(QWidget* parent = nullptr);

    void Click() override;
};
