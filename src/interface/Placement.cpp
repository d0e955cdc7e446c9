/*
 * Works out window rectangles that fit the screen, either by shifting and shrinking one into the
 * work area or by centring it.
 */
#include "interface/Placement.h"

#include "interface/Screen.h"

#include <algorithm>

QRect KeepOnScreen(QRect Bounds, QRect WorkArea) {
    int Left = Bounds.x();
    int Top = Bounds.y();
    int Width = Bounds.width();
    int Height = Bounds.height();
    const int WorkLeft = WorkArea.x();
    const int WorkTop = WorkArea.y();
    const int WorkWidth = WorkArea.width();
    const int WorkHeight = WorkArea.height();
    if (Left + Width >= WorkWidth)
        Left = WorkWidth - Width;
    if (Left < WorkLeft)
        Left = WorkLeft;
    if (Top + Height >= WorkTop + WorkHeight)
        Top = WorkTop + WorkHeight - Height;
    // Checked after the bottom edge so that the top wins: a height of 900 in a work area from 0 to
    // 800 gives -100, then 0, and is then cut to 800.
    if (Top < WorkTop)
        Top = WorkTop;
    if (WorkWidth < Width)
        Width = WorkWidth;
    if (WorkHeight < Height)
        Height = WorkHeight;
    return QRect(Left, Top, Width, Height);
}

QRect KeepOnScreen(QRect Bounds) {
    return KeepOnScreen(Bounds, Screen::Current().WorkArea());
}

QRect CenteredOnScreen(QRect Bounds) {
    const QRect Whole = Screen::Current().ScreenRect();
    // On a screen 1000 wide, a width of 400 gives 300; a width of 1200 would give -100 and is held
    // at 0.
    const int Left = std::max(0, (Whole.width() - Bounds.width()) / 2);
    const int Top = std::max(0, (Whole.height() - Bounds.height()) / 2);
    return QRect(Left, Top, Bounds.width(), Bounds.height());
}
