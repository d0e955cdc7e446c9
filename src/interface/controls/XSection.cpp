#include "interface/controls/XSection.h"

#include "interface/Focus.h"
#include "interface/controls/XButton.h"

XSection::XSection(QWidget* Parent) : XLabel(Parent) {
    Color = LookSettings.SectionColor;
    FontColor = LookSettings.WindowColor;
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    resize(LookSettings.ColumnWidth, LookSettings.SectionHeight);
}

XSection::XSection(QWidget* Parent, int Left, int Top) : XSection(Parent) {
    move(Left, Top);
}

void XSection::Click() {
    FocusParent(parentWidget());
    XLabel::Click();
}

void XSection::DblClick() {
    ArmDoubleClick(*this);
}

void XSection::MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) {
    if (!ReleaseAsClick(*this, Button))
        XLabel::MouseUp(Button, Shift, X, Y);
}

// Sections have no companion controls, so a request for them changes nothing.
void XSection::SetVisible(bool Visible, bool Companion) {
    if (!Companion)
        setVisible(Visible);
}
