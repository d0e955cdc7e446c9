#pragma once

#include "interface/LookSettings.h"

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>

class QPainter;
class QString;

// The canvas operations that the owner-drawn controls paint with. Rectangles are exclusive at
// the right and bottom, as the controls' geometry is written.

// 0x00BBGGRR as a Qt colour.
QColor ToQColor(TColor Color);

// The controls' font: the look's face at Size points.
QFont ControlFont(std::int32_t Size, bool Bold);

// A one-pixel frame just inside Rect.
void FrameRect(QPainter& Painter, const QRect& Rect, QColor Color);

// Fills from (Left, Top) to (Right, Bottom), both exclusive ends.
void FillRect(QPainter& Painter, const QRect& Rect, QColor Color);

// Text with its top-left cell corner at At; the text's cells are painted in Back first.
void TextOut(QPainter& Painter, QPoint At, const QString& Text, QColor Fore, QColor Back);

// Paints Clip in Back, then draws Text at At cut to Clip.
void TextRect(QPainter& Painter, const QRect& Clip, QPoint At, const QString& Text, QColor Fore,
              QColor Back);

// A rounded rectangle from (Left, Top) to (Right, Bottom) exclusive, filled in Fill and
// outlined with a one-pixel black pen; the corners are ellipses EllipseWidth by EllipseHeight.
void RoundRect(QPainter& Painter, const QRect& Rect, int EllipseWidth, int EllipseHeight,
               QColor Fill);

// Rect from (Left, Top) to (Right, Bottom) with exclusive right and bottom.
inline QRect Bounds(int Left, int Top, int Right, int Bottom) {
    return QRect(QPoint(Left, Top), QPoint(Right - 1, Bottom - 1));
}
