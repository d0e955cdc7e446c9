#include "interface/controls/XLabel.h"

#include "interface/controls/Painting.h"
#include "interface/services/Focus.h"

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
    const qsizetype tab = Caption.indexOf(QLatin1Char('\t'));
    placement.Main = tab < 0 ? Caption : Caption.left(tab);
    placement.Tail = tab < 0 ? QString() : Caption.mid(tab + 1);
    // Measuring a text lays it out once more than drawing it does, so only a text that does not
    // start at the margin is measured.
    const QFontMetrics metrics(font());
    int x = Margin;
    if (Alignment == AlignRight)
        x = width() - Margin - metrics.horizontalAdvance(placement.Main) - 1;
    else if (Alignment == AlignCenter)
        x = (width() - metrics.horizontalAdvance(placement.Main)) / 2;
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
    // The whole label is in the ground colour already, the text's cells with it.
    FillRect(painter, rect(), back);
    TextAt(painter, placement.MainAt, placement.Main, fore);
    if (!placement.Tail.isEmpty())
        TextAt(painter, placement.TailAt, placement.Tail, fore);
}
