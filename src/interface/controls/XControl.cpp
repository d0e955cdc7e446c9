#include "interface/controls/XControl.h"

#include "interface/ErrorGuard.h"

#include <QMouseEvent>

XControl::XControl(QWidget* Parent) : QWidget(Parent) {
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
}

XControl::XControl(QWidget* Parent, int Left, int Top) : XControl(Parent) {
    move(Left, Top);
}

void XControl::Click() {
    if (OnClick)
        OnClick();
}

void XControl::DblClick() {
    if (OnDblClick)
        OnDblClick();
}

void XControl::MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) {
    if (OnMouseDown)
        OnMouseDown(Button, Shift, X, Y);
}

void XControl::MouseMove(Qt::KeyboardModifiers, int, int) {}

void XControl::MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) {
    if (OnMouseUp)
        OnMouseUp(Button, Shift, X, Y);
}

void XControl::mousePressEvent(QMouseEvent* Event) {
    const QPoint At = Event->position().toPoint();
    if (Event->button() == Qt::LeftButton)
        clickStarted = true;
    Event->accept();
    Guarded([&] { MouseDown(Event->button(), Event->modifiers(), At.x(), At.y()); });
}

void XControl::mouseDoubleClickEvent(QMouseEvent* Event) {
    const QPoint At = Event->position().toPoint();
    Event->accept();
    Guarded([&] {
        if (Event->button() == Qt::LeftButton)
            DblClick();
        MouseDown(Event->button(), Event->modifiers(), At.x(), At.y());
    });
}

void XControl::mouseMoveEvent(QMouseEvent* Event) {
    const QPoint At = Event->position().toPoint();
    Event->accept();
    Guarded([&] { MouseMove(Event->modifiers(), At.x(), At.y()); });
}

void XControl::mouseReleaseEvent(QMouseEvent* Event) {
    const QPoint At = Event->position().toPoint();
    Event->accept();
    const bool completesClick =
        Event->button() == Qt::LeftButton && clickStarted && rect().contains(At);
    if (Event->button() == Qt::LeftButton)
        clickStarted = false;
    // A click that fails skips the release, as the release follows the click.
    Guarded([&] {
        if (completesClick)
            Click();
        MouseUp(Event->button(), Event->modifiers(), At.x(), At.y());
    });
}
