/*
 * Supplies the pointer position and primary screen geometry from Qt, and holds the pointer that
 * lets another Screen take over for every caller of Screen::Current.
 */
#include "interface/services/Screen.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace {

DesktopScreen& Desktop() {
    static DesktopScreen desktop;
    return desktop;
}

// Null selects the desktop instance. Not owned, so the installed object must outlive its
// installation.
Screen* installed = nullptr;

QScreen* Primary() {
    return QGuiApplication::primaryScreen();
}

} // namespace

Screen& Screen::Current() {
    return installed ? *installed : Desktop();
}

Screen* Screen::Install(Screen* replacement) {
    Screen* previous = installed;
    installed = replacement;
    return previous;
}

QPoint DesktopScreen::CursorPos() const {
    return QCursor::pos();
}

void DesktopScreen::SetCursorPos(QPoint position) {
    QCursor::setPos(position);
}

QRect DesktopScreen::ScreenRect() const {
    QScreen* screen = Primary();
    // Without a primary screen the answer is an empty rectangle, so callers must cope with zero
    // width and height.
    return screen ? screen->geometry() : QRect();
}

QRect DesktopScreen::WorkArea() const {
    QScreen* screen = Primary();
    return screen ? screen->availableGeometry() : QRect();
}
