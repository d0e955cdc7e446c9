#include "interface/controls/Painting.h"

#include <QFontMetrics>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <cmath>
#include <utility>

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

namespace {

// The first and last pixel of row Y of a rounded rectangle whose corners are quarter ellipses.
std::pair<int, int> RoundRectSpan(const QRect& Rect, double RadiusX, double RadiusY, int Y) {
    const double centre = Y + 0.5;
    double into = 0;
    if (centre < Rect.top() + RadiusY)
        into = Rect.top() + RadiusY - centre;
    else if (centre > Rect.bottom() + 1 - RadiusY)
        into = centre - (Rect.bottom() + 1 - RadiusY);
    double inset = 0;
    if (into > 0 && RadiusY > 0) {
        const double ratio = std::min(1.0, into / RadiusY);
        inset = RadiusX - RadiusX * std::sqrt(1 - ratio * ratio);
    }
    const int pixels = int(std::lround(inset));
    return {Rect.left() + pixels, Rect.right() - pixels};
}

} // namespace

// Rasterised here rather than by QPainter's path filler, whose aliased outline does not keep to
// the exclusive right and bottom edges.
void RoundRect(QPainter& Painter, const QRect& Rect, int EllipseWidth, int EllipseHeight,
               QColor Fill) {
    if (Rect.isEmpty())
        return;
    const double radiusX = std::min(EllipseWidth, Rect.width()) / 2.0;
    const double radiusY = std::min(EllipseHeight, Rect.height()) / 2.0;
    const auto span = [&](int Y) { return RoundRectSpan(Rect, radiusX, radiusY, Y); };
    for (int y = Rect.top(); y <= Rect.bottom(); ++y) {
        const auto [left, right] = span(y);
        if (right < left)
            continue;
        const bool edgeRow = y == Rect.top() || y == Rect.bottom();
        Painter.fillRect(QRect(left, y, right - left + 1, 1), edgeRow ? QColor(Qt::black) : Fill);
        if (edgeRow)
            continue;
        // The outline is every pixel with a side that is not next to the shape.
        const auto outline = [&, left = left, right = right](int From, int To) {
            From = std::max(From, left);
            To = std::min(To, right);
            if (From <= To)
                Painter.fillRect(QRect(From, y, To - From + 1, 1), Qt::black);
        };
        outline(left, left);
        outline(right, right);
        for (const auto& [neighbourLeft, neighbourRight] : {span(y - 1), span(y + 1)}) {
            outline(left, neighbourLeft - 1);
            outline(neighbourRight + 1, right);
        }
    }
}
