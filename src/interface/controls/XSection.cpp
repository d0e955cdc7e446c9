#include "interface/controls/XSection.h"

#include "interface/services/Focus.h"
#include "interface/controls/XButton.h"

XSection::XSection(QWidget* parent) : XLabel(parent) {
    Color = LookSettings.SectionColor;
    FontColor = LookSettings.WindowColor;
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    resize(LookSettings.ColumnWidth, LookSettings.SectionHeight);
}

XSection::XSection(QWidget* parent, int left, int top) : XSection(parent) {
    move(left, top);
}

void XSection::Click() {
    FocusParent(parentWidget());
    XLabel::Click();
}

void XSection::DblClick() {
    ArmDoubleClick(*this);
}

void XSection::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    // A release that the helper has taken must not reach the label as well.
    if (!ReleaseAsClick(*this, button))
        XLabel::MouseUp(button, shift, x, y);
}
