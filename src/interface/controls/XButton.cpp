#include "interface/controls/XButton.h"

#include "interface/services/Focus.h"
#include "interface/controls/Painting.h"

#include <QFontMetrics>
#include <QPainter>

XButton::XButton(QWidget* parent)
    : XControl(parent), Color(LookSettings.WindowColor), FontColor(LookSettings.FontColor) {
    setFont(ControlFont(LookSettings.FontSize, true));
    resize(LookSettings.HalfColumnWidth, LookSettings.ButtonHeight);
}

XButton::XButton(QWidget* parent, int left, int top) : XButton(parent) {
    move(left, top);
}

void XButton::Click() {
    if (OnClick) {
        OnClick();
        FocusParent(parentWidget());
        return;
    }
    FocusParent(parentWidget());
    Active = !Active;
    repaint();
    SwitchChanged(Active);
}

void XButton::SwitchChanged(bool) {}

void XButton::DblClick() {
    ArmDoubleClick(*this);
}

void XButton::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    if (!ReleaseAsClick(*this, button))
        XControl::MouseUp(button, shift, x, y);
}

QRect XButton::InnerRect() const {
    return Bounds(2, 2, width() - 2, height() - 2);
}

namespace {

struct ButtonColors {
    QColor Frame;
    QColor Fill;
    QColor Inner;
    QColor Text;
};

} // namespace

void XButton::paintEvent(QPaintEvent*) {
    const QColor own = ToQColor(Color);
    const QColor fontColor = ToQColor(FontColor);
    const QColor edit = ToQColor(LookSettings.EditColor);
    const QColor knob = ToQColor(LookSettings.KnobColor);
    ButtonColors colors;
    colors.Frame = Highlighted ? knob : ToQColor(LookSettings.FrameColor);
    if (!Active) {
        colors.Inner = own;
        colors.Text = ParameterLook ? edit : fontColor;
    } else if (!ParameterLook) {
        colors.Fill = colors.Inner = fontColor;
        colors.Text = own;
    } else {
        colors.Fill = colors.Inner = Highlighted ? knob : edit;
        colors.Text = Highlighted ? edit : own;
    }

    QPainter painter(this);
    painter.setFont(font());
    FrameRect(painter, rect(), colors.Frame);
    if (Active)
        FillRect(painter, rect(), colors.Fill);
    const QString text = QLatin1Char(' ') + Caption + QLatin1Char(' ');
    const QFontMetrics metrics(font());
    const int x = (width() - metrics.horizontalAdvance(text)) / 2;
    const int y = (height() - metrics.height()) / 2;
    TextRect(painter, InnerRect(), QPoint(x, y), text, colors.Text, colors.Inner);
}
