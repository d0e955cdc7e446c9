/*
 * Qt's mouse handlers accept each event, round its position to whole pixels and call the virtual
 * methods inside Guarded. The base versions of those, except MouseMove, pass the call to the
 * matching callback if one is set. ClickStarted links a left press to its release.
 */
#include "interface/controls/XControl.h"

#include "interface/services/ErrorGuard.h"

#include <QMouseEvent>

XControl::XControl(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
}

XControl::XControl(QWidget* parent, int left, int top) : XControl(parent) {
    move(left, top);
}

void XControl::Click() {
    if (OnClick)
        OnClick();
}

void XControl::DblClick() {
    if (OnDblClick)
        OnDblClick();
}

void XControl::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    if (OnMouseDown)
        OnMouseDown(button, shift, x, y);
}

// Moves have no callback, so only an override sees them.
void XControl::MouseMove(Qt::KeyboardModifiers, int, int) {}

void XControl::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    if (OnMouseUp)
        OnMouseUp(button, shift, x, y);
}

void XControl::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        ClickStarted = true;
    event->accept();
    Guarded([&] { MouseDown(event->button(), event->modifiers(), at.x(), at.y()); });
}

// ClickStarted stays false here, so a left double-click runs MouseDown, Click, MouseUp, DblClick,
// MouseDown, MouseUp.
void XControl::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    event->accept();
    Guarded([&] {
        if (event->button() == Qt::LeftButton)
            DblClick();
        MouseDown(event->button(), event->modifiers(), at.x(), at.y());
    });
}

void XControl::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    event->accept();
    Guarded([&] { MouseMove(event->modifiers(), at.x(), at.y()); });
}

void XControl::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    event->accept();
    // In a control 20 pixels wide, a release at x = 19 can click; one at x = 20 cannot.
    const bool completesClick =
        event->button() == Qt::LeftButton && ClickStarted && rect().contains(at);
    // Cleared before the handlers run, so one that throws leaves no stale press behind.
    if (event->button() == Qt::LeftButton)
        ClickStarted = false;
    // A click that fails skips the release, as the release follows the click.
    Guarded([&] {
        if (completesClick)
            Click();
        MouseUp(event->button(), event->modifiers(), at.x(), at.y());
    });
}
