/*
 * Works out where a window may go: pulled into the work area, centred, or judged to be out of
 * reach. The rectangle functions only compute and return; applying the result is up to the caller.
 */
#include "interface/services/Placement.h"

#include "interface/services/Screen.h"

#include <QGuiApplication>
#include <algorithm>

bool ClientPlacesWindows(const QString& platformName) {
    return !platformName.startsWith(QLatin1String("wayland"), Qt::CaseInsensitive);
}

bool ClientPlacesWindows() {
    return ClientPlacesWindows(QGuiApplication::platformName());
}

bool LostOffScreen(QRect bounds, QRect titleBar, QRect firstControl, QRect workArea) {
    if (!bounds.intersects(workArea))
        return true;
    return !titleBar.intersects(workArea) && !firstControl.intersects(workArea);
}

QRect KeepOnScreen(QRect bounds, QRect workArea) {
    int left = bounds.x();
    int top = bounds.y();
    int width = bounds.width();
    int height = bounds.height();
    const int workLeft = workArea.x();
    const int workTop = workArea.y();
    const int workWidth = workArea.width();
    const int workHeight = workArea.height();
    // With a work area at left 40 and 1880 wide, a window at 100 that is 1800 wide reaches 1900,
    // so it moves to 80 and ends at 1880.
    if (left + width >= workWidth)
        left = workWidth - width;
    // Runs after the right-edge step, which can push a wide window past the left side; the left
    // edge has the last word, and the width is cut afterwards.
    if (left < workLeft)
        left = workLeft;
    if (top + height >= workTop + workHeight)
        top = workTop + workHeight - height;
    if (top < workTop)
        top = workTop;
    if (workWidth < width)
        width = workWidth;
    if (workHeight < height)
        height = workHeight;
    return QRect(left, top, width, height);
}

QRect KeepOnScreen(QRect bounds) {
    return KeepOnScreen(bounds, Screen::Current().WorkArea());
}

QRect CenteredOnScreen(QRect bounds) {
    const QRect whole = Screen::Current().ScreenRect();
    // A window wider than the screen would get a negative offset, such as -40 for 2000 on 1920,
    // and starts at 0 instead.
    const int left = std::max(0, (whole.width() - bounds.width()) / 2);
    const int top = std::max(0, (whole.height() - bounds.height()) / 2);
    return QRect(left, top, bounds.width(), bounds.height());
}
