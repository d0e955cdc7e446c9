/*
 * Draws a square field with a point in it and lets the user move that point by mouse or keyboard.
 * Clicks and drags are converted from pixels to the range 0 to Scale, while keys step the stored
 * coordinates directly. Both paths end in SetPoint, which clamps, stores, repaints and reports a
 * real change through OnMoved.
 */
#include "explore/TMorphPad.h"

#include "interface/controls/Painting.h"
#include "interface/services/LookSettings.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <array>

namespace {

constexpr int Margin = 14;
constexpr int SmallStep = 1;
constexpr int LargeStep = 16;

} // namespace

TMorphPad::TMorphPad(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(140, 140);
    setAccessibleName(QStringLiteral("Morph pad"));
    // Also writes the accessible description, so a screen reader has one before the first move.
    SetPoint(0, 0);
}

void TMorphPad::SetPoint(int x, int y) {
    x = std::clamp(x, 0, Scale);
    y = std::clamp(y, 0, Scale);
    // Compared after clamping, so a key press against an edge does not call OnMoved.
    const bool moved = x != PointX || y != PointY;
    PointX = x;
    PointY = y;
    setAccessibleDescription(QStringLiteral("%1 % right, %2 % down")
                                 .arg(PointX * 100 / Scale)
                                 .arg(PointY * 100 / Scale));
    update();
    if (moved && OnMoved)
        OnMoved(PointX, PointY);
}

void TMorphPad::SetCornerNames(const QStringList& names) {
    CornerNames = names;
    update();
}

QRect TMorphPad::Field() const {
    return rect().adjusted(Margin, Margin, -Margin, -Margin);
}

void TMorphPad::MoveTo(const QPoint& position) {
    const QRect field = Field();
    // The last pixel is left + width - 1: in a widget 140 wide the field spans 14 to 125, and 125
    // gives 111 * Scale / 111 = Scale. The max avoids dividing by zero in a tiny field; SetPoint
    // clamps positions outside it.
    const int x = (position.x() - field.left()) * Scale / std::max(1, field.width() - 1);
    const int y = (position.y() - field.top()) * Scale / std::max(1, field.height() - 1);
    SetPoint(x, y);
}

void TMorphPad::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect field = Field();
    painter.fillRect(rect(), ToQColor(LookSettings.WindowColor));
    painter.setPen(ToQColor(hasFocus() ? LookSettings.EditColor : LookSettings.FrameColor));
    painter.drawRect(field.adjusted(0, 0, -1, -1));
    painter.setPen(ToQColor(LookSettings.FontColor));
    const std::array<Qt::Alignment, 4> places{
        Qt::AlignTop | Qt::AlignLeft, Qt::AlignTop | Qt::AlignRight,
        Qt::AlignBottom | Qt::AlignLeft, Qt::AlignBottom | Qt::AlignRight};
    // Names go top left, top right, bottom left, bottom right; a shorter list leaves the later
    // corners blank.
    for (qsizetype corner = 0; corner < std::min<qsizetype>(4, CornerNames.size()); ++corner)
        painter.drawText(rect().adjusted(2, 0, -2, 0), int(places[std::size_t(corner)]),
                         CornerNames[corner]);
    // Inverse of MoveTo; both round, so the dot may sit slightly off the click.
    const QPoint point(field.left() + PointX * (field.width() - 1) / Scale,
                       field.top() + PointY * (field.height() - 1) / Scale);
    painter.setBrush(ToQColor(LookSettings.ValueColor));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(point, 5, 5);
}

void TMorphPad::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        MoveTo(event->position().toPoint());
}

void TMorphPad::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton)
        MoveTo(event->position().toPoint());
}

void TMorphPad::keyPressEvent(QKeyEvent* event) {
    const int step = event->modifiers() & Qt::ShiftModifier ? LargeStep : SmallStep;
    switch (event->key()) {
    case Qt::Key_Left:
        SetPoint(PointX - step, PointY);
        break;
    case Qt::Key_Right:
        SetPoint(PointX + step, PointY);
        break;
    case Qt::Key_Up:
        SetPoint(PointX, PointY - step);
        break;
    case Qt::Key_Down:
        SetPoint(PointX, PointY + step);
        break;
    case Qt::Key_Home:
        SetPoint(0, 0);
        break;
    default:
        // Leaves other keys unaccepted, so they reach the parent.
        QWidget::keyPressEvent(event);
    }
}
