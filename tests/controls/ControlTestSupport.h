#pragma once

#include "interface/services/LookSettings.h"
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
inline QImage Render(QWidget& control) {
    QImage image(control.size(), QImage::Format_RGB32);
    image.fill(Untouched);
    control.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

inline QColor Look(TColor color) {
    return ToQColor(color);
}

inline bool ContainsColor(const QImage& image, const QRect& area, QColor color) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) == color)
                return true;
    return false;
}

// Mouse events with exact positions and modifiers (QTest moves the point (0, 0) to the middle and
// sends moves without modifiers). Buttons is what is held after the event.
inline void SendMouse(QWidget& target, QEvent::Type type, Qt::MouseButton button, QPoint at,
                      Qt::KeyboardModifiers shift = {}, Qt::MouseButtons held = {}) {
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
        held |= button;
    QMouseEvent event(type, QPointF(at), QPointF(target.mapToGlobal(at)), button, held, shift);
    QApplication::sendEvent(&target, &event);
}

inline void Press(QWidget& target, Qt::MouseButton button, QPoint at,
                  Qt::KeyboardModifiers shift = {}) {
    SendMouse(target, QEvent::MouseButtonPress, button, at, shift);
}

inline void DoubleClickPress(QWidget& target, Qt::MouseButton button, QPoint at) {
    SendMouse(target, QEvent::MouseButtonDblClick, button, at);
}

inline void Move(QWidget& target, QPoint at, Qt::KeyboardModifiers shift = {},
                 Qt::MouseButtons held = Qt::LeftButton) {
    SendMouse(target, QEvent::MouseMove, Qt::NoButton, at, shift, held);
}

inline void Release(QWidget& target, Qt::MouseButton button, QPoint at,
                    Qt::KeyboardModifiers shift = {}) {
    SendMouse(target, QEvent::MouseButtonRelease, button, at, shift);
}

inline void Wheel(QWidget& target, int delta, Qt::KeyboardModifiers shift) {
    QWheelEvent event(QPointF(5, 5), QPointF(target.mapToGlobal(QPoint(5, 5))), QPoint(),
                      QPoint(0, delta), Qt::NoButton, shift, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&target, &event);
}

// Shows Window as the active window, so that focus moves inside it as it does on a desktop.
[[nodiscard]] inline bool ShowActive(QWidget& window) {
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

// Restores the look-and-feel settings that a test changed.
class LookGuard {
public:
    LookGuard() : Saved(LookSettings) {}
    ~LookGuard() { LookSettings = Saved; }
    LookGuard(const LookGuard&) = delete;
    LookGuard& operator=(const LookGuard&) = delete;

private:
    TLookSettings Saved;
};
