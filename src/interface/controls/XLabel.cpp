/*
 * Paints a one-line label on a solid background, with an optional second text at the right edge.
 * Placement works out both positions afresh from the current caption, font and size, and
 * paintEvent draws what it returns, so a changed caption or alignment shows at the next repaint.
 */
#include "interface/controls/XLabel.h"

#include "interface/services/Focus.h"
#include "interface/controls/Painting.h"

#include <QFontMetrics>
#include <QPainter>

XLabel::XLabel(QWidget* parent)
    : XControl(parent), Color(LookSettings.WindowColor), FontColor(LookSettings.FontColor) {
    setFont(ControlFont(LookSettings.FontSize, false));
    resize(LookSettings.LabelWidth, ScaledSize(14));
}

XLabel::XLabel(QWidget* parent, int left, int top) : XLabel(parent) {
    move(left, top);
}

void XLabel::Click() {
    FocusParent(parentWidget());
    XControl::Click();
}

XLabel::TextPlacement XLabel::Placement() const {
    TextPlacement placement;
    // Only the first tab splits the caption; later ones stay in the tail.
    const qsizetype tab = Caption.indexOf(QLatin1Char('\t'));
    placement.Main = tab < 0 ? Caption : Caption.left(tab);
    placement.Tail = tab < 0 ? QString() : Caption.mid(tab + 1);
    const QFontMetrics metrics(font());
    const int mainWidth = metrics.horizontalAdvance(placement.Main);
    int x = Margin;
    // With a width of 100, Margin 1 and a main text 30 pixels wide, right alignment starts at 68
    // and centring at 35, which ignores Margin. A text wider than the label gets a negative start
    // in both cases.
    if (Alignment == AlignRight)
        x = width() - Margin - mainWidth - 1;
    else if (Alignment == AlignCenter)
        x = (width() - mainWidth) / 2;
    const int y = (height() - metrics.height()) / 2;
    placement.MainAt = QPoint(x, y);
    placement.TailAt = QPoint(width() - Margin - metrics.horizontalAdvance(placement.Tail) - 1, y);
    return placement;
}

void XLabel::paintEvent(QPaintEvent*) {
    const QColor back = ToQColor(Color);
    const QColor fore = ToQColor(FontColor);
    const TextPlacement placement = Placement();
    QPainter painter(this);
    painter.setFont(font());
    FillRect(painter, rect(), back);
    TextOut(painter, placement.MainAt, placement.Main, fore, back);
    if (!placement.Tail.isEmpty())
        TextOut(painter, placement.TailAt, placement.Tail, fore, back);
}
