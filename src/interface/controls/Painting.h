#pragma once

#include "interface/services/LookSettings.h"

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>

class QPainter;
class QString;
class QWidget;

// The canvas operations that the owner-drawn controls paint with. Rectangles are exclusive at
// the right and bottom, as the controls' geometry is written.

// 0x00BBGGRR as a Qt colour.
QColor ToQColor(TColor color);
// A Qt colour as 0x00BBGGRR.
TColor FromQColor(QColor color);

// The controls' font: the look's face at Size points.
QFont ControlFont(std::int32_t size, bool bold);

// A one-pixel frame just inside Rect.
void FrameRect(QPainter& painter, const QRect& rect, QColor color);

// Fills from (Left, Top) to (Right, Bottom), both exclusive ends.
void FillRect(QPainter& painter, const QRect& rect, QColor color);

// Text with its top-left cell corner at At, over what is painted there.
void TextAt(QPainter& painter, QPoint at, const QString& text, QColor fore);

// Text with its top-left cell corner at At; the text's cells are painted in Back first.
void TextOut(QPainter& painter, QPoint at, const QString& text, QColor fore, QColor back);

// Paints Clip in Back, then draws Text at At cut to Clip.
void TextRect(QPainter& painter, const QRect& clip, QPoint at, const QString& text, QColor fore,
              QColor back);

// A rounded rectangle from (Left, Top) to (Right, Bottom) exclusive, filled in Fill and
// outlined with a one-pixel black pen; the corners are ellipses EllipseWidth by EllipseHeight.
void RoundRect(QPainter& painter, const QRect& rect, int ellipseWidth, int ellipseHeight,
               QColor fill);

// The keyboard-focus mark of Control: a one-pixel frame just inside Rect in ValueColor, or in
// WindowColor where the ground under it is ValueColor; nothing unless the control shows it.
void PaintFocusMark(QPainter& painter, const QWidget& control, const QRect& rect, QColor ground);

// Rect from (Left, Top) to (Right, Bottom) with exclusive right and bottom.
inline QRect Bounds(int left, int top, int right, int bottom) {
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}
