#pragma once

#include "editor/model/XSynthesizer.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <array>
#include <cstdint>
#include <gtest/gtest.h>

// A small record in a real bank: binders are rebound to Record with the synthesizer's XMulti, and
// every report of a modification is counted.
class BinderFixture : public ::testing::Test {
protected:
    BinderFixture() {
        Container.resize(640, 480);
        Container.show();
        Synthesizer.OnModifiedChanged = [this] { ++ModifiedReports; };
    }

    XMulti& Multi() { return *Synthesizer.Multi; }
    XMulti* MultiPtr() { return Synthesizer.Multi.get(); }

    // The row's parent and, for the binders that are objects, their owner.
    QWidget Container;
    XSynthesizer Synthesizer;
    int ModifiedReports = 0;
    std::array<std::uint8_t, 24> Record{};
};

// Mouse events with exact positions and modifiers; Held is what stays pressed after the event.
inline void SendMouse(QWidget& Target, QEvent::Type Type, Qt::MouseButton Button, QPoint At,
                      Qt::KeyboardModifiers Shift = {}, Qt::MouseButtons Held = {}) {
    QMouseEvent Event(Type, QPointF(At), QPointF(Target.mapToGlobal(At)), Button, Held, Shift);
    QApplication::sendEvent(&Target, &Event);
}

inline void Press(QWidget& Target, Qt::MouseButton Button, QPoint At,
                  Qt::KeyboardModifiers Shift = {}) {
    SendMouse(Target, QEvent::MouseButtonPress, Button, At, Shift, Button);
}

inline void Release(QWidget& Target, Qt::MouseButton Button, QPoint At,
                    Qt::KeyboardModifiers Shift = {}) {
    SendMouse(Target, QEvent::MouseButtonRelease, Button, At, Shift);
}

inline void DragTo(QWidget& Target, QPoint At) {
    SendMouse(Target, QEvent::MouseMove, Qt::NoButton, At, {}, Qt::LeftButton);
}

inline void ClickAt(QWidget& Target, Qt::MouseButton Button, QPoint At,
                    Qt::KeyboardModifiers Shift = {}) {
    Press(Target, Button, At, Shift);
    Release(Target, Button, At, Shift);
}
