/*
 * Stores the highlight flag and schedules a repaint to show it.
 */
#include "interface/params/XBrowseButton.h"

XBrowseButton::XBrowseButton(QWidget* parent, int left, int top) : XButton(parent, left, top) {}

void XBrowseButton::SetHighlight(bool highlight) {
    Highlighted = highlight;
    update();
}
