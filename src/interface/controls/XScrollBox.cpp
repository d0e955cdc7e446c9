#include "interface/controls/XScrollBox.h"

#include "interface/services/LookSettings.h"

// The box is part of the window's page, not a control: like the window's panels it keeps the
// colour its parent has now, whatever the look file later sets for the controls.
XScrollBox::XScrollBox(QWidget* parent) : XControl(parent) {
    setAutoFillBackground(true);
    if (!parent)
        return;
    QPalette colors = palette();
    colors.setColor(QPalette::Window, parent->palette().color(QPalette::Window));
    setPalette(colors);
}

void XScrollBox::Click() {
    if (LookSettings.Shortcuts)
        setFocus(Qt::MouseFocusReason);
    XControl::Click();
}
