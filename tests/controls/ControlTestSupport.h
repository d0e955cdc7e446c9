#pragma once

#include "interface/LookSettings.h"
#include "interface/controls/Painting.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

// What the parent's background looks like in a rendered control: any pixel still of this colour
// was left unpainted by the control.
inline const QColor Untouched(1, 2, 3);

// The control painted alone onto Untouched.
inline QImage Render(QWidget& Control) {
    QImage image(Control.size(), QImage::Format_RGB32);
    image.fill(Untouched);
    Control.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

inline QColor Look(TColor Color) {
    return ToQColor(Color);
}

inline bool ContainsColor(const QImage& Image, const QRect& Area, QColor Color) {
    for (int y = Area.top(); y <= Area.bottom(); ++y)
        for (int x = Area.left(); x <= Area.right(); ++x)
            if (Image.pixelColor(x, y) == Color)
                return true;
    return false;
}

// Mouse events with exact positions and modifiers (QTest moves the point (0, 0) to the middle and
// sends moves without modifiers). Buttons is what is held after the event.
inline void SendMouse(QWidget& Target, QEvent::Type Type, Qt::MouseButton Button, QPoint At,
                      Qt::KeyboardModifiers Shift = {}, Qt::MouseButtons Held = {}) {
    if (Type == QEvent::MouseButtonPress || Type == QEvent::MouseButtonDblClick)
        Held |= Button;
    QMouseEvent event(Type, QPointF(At), QPointF(Target.mapToGlobal(At)), Button, Held, Shift);
    QApplication::sendEvent(&Target, &event);
}

inline void Press(QWidget& Target, Qt::MouseButton Button, QPoint At,
                  Qt::KeyboardModifiers Shift = {}) {
    SendMouse(Target, QEvent::MouseButtonPress, Button, At, Shift);
}

inline void DoubleClickPress(QWidget& Target, Qt::MouseButton Button, QPoint At) {
    SendMouse(Target, QEvent::MouseButtonDblClick, Button, At);
}

inline void Move(QWidget& Target, QPoint At, Qt::KeyboardModifiers Shift = {},
                 Qt::MouseButtons Held = Qt::LeftButton) {
    SendMouse(Target, QEvent::MouseMove, Qt::NoButton, At, Shift, Held);
}

inline void Release(QWidget& Target, Qt::MouseButton Button, QPoint At,
                    Qt::KeyboardModifiers Shift = {}) {
    SendMouse(Target, QEvent::MouseButtonRelease, Button, At, Shift);
}

inline void Wheel(QWidget& Target, int Delta, Qt::KeyboardModifiers Shift) {
    QWheelEvent event(QPointF(5, 5), QPointF(Target.mapToGlobal(QPoint(5, 5))), QPoint(),
                      QPoint(0, Delta), Qt::NoButton, Shift, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&Target, &event);
}

// Shows Window as the active window, so that focus moves inside it as it does on a desktop.
[[nodiscard]] inline bool ShowActive(QWidget& Window) {
    Window.show();
    Window.activateWindow();
    return QTest::qWaitForWindowActive(&Window);
}

// Restores the look-and-feel settings that a test changed.
class LookGuard {
public:
    LookGuard() : saved(LookSettings) {}
    ~LookGuard() { LookSettings = saved; }
    LookGuard(const LookGuard&) = delete;
    LookGuard& operator=(const LookGuard&) = delete;

private:
    TLookSettings saved;
};
