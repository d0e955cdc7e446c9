#pragma once

#include "support/CountingModelHost.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <array>
#include <cstdint>
#include <gtest/gtest.h>

// A small record: binders are rebound to its bytes or to Wide and tell Host of every
// modification.
class BinderFixture : public ::testing::Test {
protected:
    BinderFixture() {
        Container.resize(640, 480);
        Container.show();
    }

    // The row's parent and, for the binders that are objects, their owner.
    QWidget Container;
    CountingModelHost Host;
    std::array<std::uint8_t, 24> Record{};
    std::int32_t Wide = 0;
};

// Mouse events with exact positions and modifiers; Held is what stays pressed after the event.
inline void SendMouse(QWidget& target, QEvent::Type type, Qt::MouseButton button, QPoint at,
                      Qt::KeyboardModifiers shift = {}, Qt::MouseButtons held = {}) {
    QMouseEvent event(type, QPointF(at), QPointF(target.mapToGlobal(at)), button, held, shift);
    QApplication::sendEvent(&target, &event);
}

inline void Press(QWidget& target, Qt::MouseButton button, QPoint at,
                  Qt::KeyboardModifiers shift = {}) {
    SendMouse(target, QEvent::MouseButtonPress, button, at, shift, button);
}

inline void Release(QWidget& target, Qt::MouseButton button, QPoint at,
                    Qt::KeyboardModifiers shift = {}) {
    SendMouse(target, QEvent::MouseButtonRelease, button, at, shift);
}

inline void DragTo(QWidget& target, QPoint at) {
    SendMouse(target, QEvent::MouseMove, Qt::NoButton, at, {}, Qt::LeftButton);
}

inline void ClickAt(QWidget& target, Qt::MouseButton button, QPoint at,
                    Qt::KeyboardModifiers shift = {}) {
    Press(target, button, at, shift);
    Release(target, button, at, shift);
}
