#include "interface/controls/Painting.h"

#include <QFontMetrics>
#include <QPainter>
#include <QString>

QColor ToQColor(TColor Color) {
    return QColor(int(Color & 0xFF), int((Color >> 8) & 0xFF), int((Color >> 16) & 0xFF));
}

QFont ControlFont(std::int32_t Size, bool Bold) {
    QFont Font(LookSettings.FontName);
    Font.setPointSize(Size > 0 ? Size : 1);
    Font.setBold(Bold);
    return Font;
}

void FrameRect(QPainter& Painter, const QRect& Rect, QColor Color) {
    if (Rect.isEmpty())
        return;
    Painter.fillRect(QRect(Rect.left(), Rect.top(), Rect.width(), 1), Color);
    Painter.fillRect(QRect(Rect.left(), Rect.bottom(), Rect.width(), 1), Color);
    Painter.fillRect(QRect(Rect.left(), Rect.top(), 1, Rect.height()), Color);
    Painter.fillRect(QRect(Rect.right(), Rect.top(), 1, Rect.height()), Color);
}

void FillRect(QPainter& Painter, const QRect& Rect, QColor Color) {
    if (!Rect.isEmpty())
        Painter.fillRect(Rect, Color);
}

namespace {

void DrawTextAt(QPainter& Painter, QPoint At, const QString& Text, QColor Fore) {
    QFontMetrics Metrics(Painter.font());
    Painter.setPen(Fore);
    Painter.drawText(QPoint(At.x(), At.y() + Metrics.ascent()), Text);
}

} // namespace

void TextOut(QPainter& Painter, QPoint At, const QString& Text, QColor Fore, QColor Back) {
    QFontMetrics Metrics(Painter.font());
    FillRect(Painter, QRect(At, QSize(Metrics.horizontalAdvance(Text), Metrics.height())), Back);
    DrawTextAt(Painter, At, Text, Fore);
}

void TextRect(QPainter& Painter, const QRect& Clip, QPoint At, const QString& Text, QColor Fore,
              QColor Back) {
    if (Clip.isEmpty())
        return;
    Painter.save();
    Painter.setClipRect(Clip);
    Painter.fillRect(Clip, Back);
    DrawTextAt(Painter, At, Text, Fore);
    Painter.restore();
}

void RoundRect(QPainter& Painter, const QRect& Rect, int EllipseWidth, int EllipseHeight,
               QColor Fill) {
    if (Rect.isEmpty())
        return;
    Painter.save();
    Painter.setRenderHint(QPainter::Antialiasing, false);
    Painter.setPen(QPen(Qt::black, 0));
    Painter.setBrush(Fill);
    // A one-pixel outline drawn on a QRect covers one more pixel than its width, so the shape is
    // drawn one smaller to end on the exclusive edge.
    QRect Shape(Rect.left(), Rect.top(), Rect.width() - 1, Rect.height() - 1);
    Painter.drawRoundedRect(Shape, EllipseWidth / 2.0, EllipseHeight / 2.0);
    Painter.restore();
}
