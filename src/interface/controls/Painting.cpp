/*
 * Paints the frames, fills, text and rounded boxes of the owner-drawn controls and converts
 * between packed colour numbers and QColor. The text functions all end in TextAt and measure with
 * the painter's current font, so a caller sets the font first. Apart from TextRect, which saves
 * and restores the painter, they leave its pen changed.
 */
#include "interface/controls/Painting.h"

#include "interface/services/Focus.h"

#include <QFontMetrics>
#include <QPainter>
#include <QString>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <utility>

// Red sits in the lowest byte: 0x00FF8000 gives red 0, green 128 and blue 255. Bits above the
// lower 24 are ignored and the result is opaque.
QColor ToQColor(TColor color) {
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

// Alpha is dropped, so a translucent colour comes back from ToQColor as opaque.
TColor FromQColor(QColor color) {
    return TColor(color.red()) | TColor(color.green()) << 8 | TColor(color.blue()) << 16;
}

QFont ControlFont(std::int32_t size, bool bold) {
    QFont font(LookSettings.FontName);
    // Qt rejects point sizes of 0 or less, which a caller that subtracts from the look's size
    // could reach.
    font.setPointSize(size > 0 ? size : 1);
    font.setBold(bold);
    return font;
}

void FrameRect(QPainter& painter, const QRect& rect, QColor color) {
    // With width 0, right() is left() - 1, so the side strips below would still paint two columns.
    if (rect.isEmpty())
        return;
    painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), color);
    // QRect's bottom() and right() are the last pixels inside the rectangle, so these strips need
    // no correction by one.
    painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), color);
    painter.fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), color);
    painter.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), color);
}

void PaintFocusMark(QPainter& painter, const QWidget& control, const QRect& rect, QColor ground) {
    if (!ShowsFocusMark(control))
        return;
    const QColor value = ToQColor(LookSettings.ValueColor);
    FrameRect(painter, rect, ground == value ? ToQColor(LookSettings.WindowColor) : value);
}

void FillRect(QPainter& painter, const QRect& rect, QColor color) {
    if (!rect.isEmpty())
        painter.fillRect(rect, color);
}

void TextAt(QPainter& painter, QPoint at, const QString& text, QColor fore) {
    QFontMetrics metrics(painter.font());
    painter.setPen(fore);
    // drawText takes the baseline, so the ascent is added: a cell top at 5 with an ascent of 12
    // draws at 17.
    painter.drawText(QPoint(at.x(), at.y() + metrics.ascent()), text);
}

void TextOut(QPainter& painter, QPoint at, const QString& text, QColor fore, QColor back) {
    QFontMetrics metrics(painter.font());
    FillRect(painter, QRect(at, QSize(metrics.horizontalAdvance(text), metrics.height())), back);
    TextAt(painter, at, text, fore);
}

void TextRect(QPainter& painter, const QRect& clip, QPoint at, const QString& text, QColor fore,
              QColor back) {
    if (clip.isEmpty())
        return;
    painter.save();
    painter.setClipRect(clip);
    painter.fillRect(clip, back);
    TextAt(painter, at, text, fore);
    painter.restore();
}

namespace {

// The first and last pixel of row Y of a rounded rectangle whose corners are quarter ellipses.
std::pair<int, int> RoundRectSpan(const QRect& rect, double radiusX, double radiusY, int y) {
    // A row is measured at its pixel centre. With top 0 and both radii 4, row 0 lies 3.5 into the
    // curve, giving an inset of 2.06 and so 2 pixels; row 3 lies 0.5 into it and rounds to 0.
    const double centre = y + 0.5;
    double into = 0;
    if (centre < rect.top() + radiusY)
        into = rect.top() + radiusY - centre;
    else if (centre > rect.bottom() + 1 - radiusY)
        into = centre - (rect.bottom() + 1 - radiusY);
    double inset = 0;
    if (into > 0 && radiusY > 0) {
        const double ratio = std::min(1.0, into / radiusY);
        inset = radiusX - radiusX * std::sqrt(1 - ratio * ratio);
    }
    const int pixels = int(std::lround(inset));
    return {rect.left() + pixels, rect.right() - pixels};
}

} // namespace

// Rasterised here rather than by QPainter's path filler, whose aliased outline does not keep to
// the exclusive right and bottom edges.
void RoundRect(QPainter& painter, const QRect& rect, int ellipseWidth, int ellipseHeight,
               QColor fill) {
    if (rect.isEmpty())
        return;
    // Limiting the ellipse to the rectangle lets opposite corners meet in the middle but not
    // overlap.
    const double radiusX = std::min(ellipseWidth, rect.width()) / 2.0;
    const double radiusY = std::min(ellipseHeight, rect.height()) / 2.0;
    const auto span = [&](int y) { return RoundRectSpan(rect, radiusX, radiusY, y); };
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        const auto [left, right] = span(y);
        // Rounding can use up a whole row: a fully rounded shape 4 wide and 40 high has an inset
        // of 1.56 in its top row, so 2 pixels go from each side and nothing is left.
        if (right < left)
            continue;
        // The first and last rows are all outline, and skipping the rest for them also means a
        // neighbour's span is only asked for inside the rectangle.
        const bool edgeRow = y == rect.top() || y == rect.bottom();
        painter.fillRect(QRect(left, y, right - left + 1, 1), edgeRow ? QColor(Qt::black) : fill);
        if (edgeRow)
            continue;
        // The outline is every pixel with a side that is not next to the shape.
        const auto outline = [&, left = left, right = right](int from, int to) {
            // Cutting the run to this row leaves it empty where the neighbour reaches as far out
            // or farther.
            from = std::max(from, left);
            to = std::min(to, right);
            if (from <= to)
                painter.fillRect(QRect(from, y, to - from + 1, 1), Qt::black);
        };
        outline(left, left);
        outline(right, right);
        // Where the row steps out beyond a neighbour, the uncovered pixels are outline: a row
        // starting at 2 next to one starting at 5 gets black from 2 to 4.
        for (const auto& [neighbourLeft, neighbourRight] : {span(y - 1), span(y + 1)}) {
            outline(left, neighbourLeft - 1);
            outline(neighbourRight + 1, right);
        }
    }
}
