#include "interface/controls/XScrollBox.h"

#include "interface/services/LookSettings.h"
#include "interface/controls/Painting.h"

XScrollBox::XScrollBox(QWidget* parent) : XControl(parent) {
    setAutoFillBackground(true);
    QPalette colors = palette();
    colors.setColor(QPalette::Window, ToQColor(LookSettings.WindowColor));
    setPalette(colors);
}

void XScrollBox::Click() {
    if (LookSettings.Shortcuts)
        setFocus(Qt::MouseFocusReason);
    XControl::Click();
}
