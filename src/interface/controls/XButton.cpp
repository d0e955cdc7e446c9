/*
 * Turns mouse and keyboard input into Click(), which either runs OnClick or flips Active, and
 * paints the outcome. A key press or a double-click only arms the button, and the release that
 * follows does the clicking. Painting also compares Active with the state painted last and tells
 * assistive technology of a change.
 */
#include "interface/controls/XButton.h"

#include "interface/services/Focus.h"
#include "interface/controls/Painting.h"
#include "interface/services/ErrorGuard.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <utility>

XButton::XButton(QWidget* parent)
    : XControl(parent), Color(LookSettings.WindowColor), FontColor(LookSettings.FontColor) {
    setFont(ControlFont(LookSettings.FontSize, true));
    resize(LookSettings.HalfColumnWidth, LookSettings.ButtonHeight);
    // Reached by Tab only: a click keeps the focus rules of the controls.
    setFocusPolicy(Qt::TabFocus);
    WatchFocusMoves();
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
    // repaint() paints at once where update() would wait, so a visible switch has shown and
    // announced its new state before SwitchChanged runs.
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

namespace {

bool IsPressKey(int key) {
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

void XButton::keyPressEvent(QKeyEvent* event) {
    // Enter on the numeric keypad carries the keypad modifier, so that one is let through; with
    // any other modifier the key is left to the base class.
    if (!IsPressKey(event->key()) || event->modifiers() & ~Qt::KeypadModifier) {
        XControl::keyPressEvent(event);
        return;
    }
    event->accept();
    // Repeats are swallowed without arming, so a key held down clicks once, when it is let go.
    if (!event->isAutoRepeat())
        ArmedKey = event->key();
}

// A click hands the focus to the container; pressed from the keyboard, the button keeps it, so
// that the next Tab goes on from here.
void XButton::keyReleaseEvent(QKeyEvent* event) {
    if (!IsPressKey(event->key())) {
        XControl::keyReleaseEvent(event);
        return;
    }
    event->accept();
    // The exchange disarms whatever the outcome, so a release whose press landed on another widget
    // finds 0 and does nothing. Repeats are tested first, as their releases must not disarm a key
    // that is still held.
    if (event->isAutoRepeat() || std::exchange(ArmedKey, 0) != event->key())
        return;
    // The click may destroy or hide the button; the guarded pointer then turns null, or the
    // visibility test keeps the focus where it is.
    const QPointer<XButton> self(this);
    Guarded([this] { Click(); });
    if (self && self->isVisible())
        self->setFocus(Qt::OtherFocusReason);
}

QRect XButton::InnerRect() const {
    // The outermost pixel ring is the frame and the next one belongs to the focus mark. A button
    // of 100 by 20 leaves columns 2 to 97 and rows 2 to 17.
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

// Switches change Active from many places, all of which repaint; telling the change when it is
// painted covers every one of them.
void XButton::paintEvent(QPaintEvent*) {
    // The first paint has no earlier state and announces nothing, and neither do two flips that
    // cancel out between paints.
    if (PaintedActive && *PaintedActive != Active) {
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent stateChange(this, changed);
        QAccessible::updateAccessibility(&stateChange);
    }
    PaintedActive = Active;
    const QColor own = ToQColor(Color);
    const QColor fontColor = ToQColor(FontColor);
    const QColor edit = ToQColor(LookSettings.EditColor);
    const QColor knob = ToQColor(LookSettings.KnobColor);
    ButtonColors colors;
    colors.Frame = Highlighted ? knob : ToQColor(LookSettings.FrameColor);
    // Fill stays unset for an inactive button, so the uses below test Active before reading it.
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
    // A caption wider than the button gets a negative start and is cut equally at both ends: 120
    // pixels in a width of 100 start at -10.
    const int x = (width() - metrics.horizontalAdvance(text)) / 2;
    const int y = (height() - metrics.height()) / 2;
    TextRect(painter, InnerRect(), QPoint(x, y), text, colors.Text, colors.Inner);
    // The mark's ring lies outside InnerRect, so its ground is the button's fill or, when
    // inactive, the window, and not the caption's background.
    PaintFocusMark(painter, *this, Bounds(1, 1, width() - 1, height() - 1),
                   Active ? colors.Fill : ToQColor(LookSettings.WindowColor));
}
