#include "interface/params/XBrowseButton.h"

XBrowseButton::XBrowseButton(QWidget* Parent, int Left, int Top) : XButton(Parent, Left, Top) {}

void XBrowseButton::SetHighlight(bool Highlight) {
    Highlighted = Highlight;
    update();
}
