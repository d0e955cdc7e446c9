#pragma once

#include "interface/services/Screen.h"

#include <vector>

// A screen for tests: a fixed screen and work area, and a pointer that only moves when told.
// Every SetCursorPos is recorded in Moves. Header-only so that any test program can use it.
class FakeScreen : public Screen {
public:
    explicit FakeScreen(QRect screenArea = QRect(0, 0, 1920, 1080),
                        QRect workArea = QRect(0, 0, 1920, 1040))
        : ScreenArea(screenArea), WorkAreaRect(workArea) {}

    QPoint CursorPos() const override { return Pointer; }
    void SetCursorPos(QPoint position) override {
        Pointer = position;
        Moves.push_back(position);
    }
    QRect ScreenRect() const override { return ScreenArea; }
    QRect WorkArea() const override { return WorkAreaRect; }

    QRect ScreenArea;
    QRect WorkAreaRect;
    QPoint Pointer;
    std::vector<QPoint> Moves;
};

// A FakeScreen that is the current screen while it lives.
class InstalledFakeScreen : public FakeScreen {
public:
    explicit InstalledFakeScreen(QRect screenArea = QRect(0, 0, 1920, 1080),
                                 QRect workArea = QRect(0, 0, 1920, 1040))
        : FakeScreen(screenArea, workArea), Guard(*this) {}

private:
    ScopedScreen Guard;
};
