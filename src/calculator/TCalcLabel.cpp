#include "calculator/TCalcLabel.h"

#include "interface/ErrorGuard.h"
#include "interface/controls/Painting.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

void Fire(const std::function<void()>& Event) {
    if (Event)
        Guarded(Event);
}

} // namespace

TCalcLabel::TCalcLabel(QWidget* Parent, const QString& Name, const QString& Face, QRect Bounds)
    : QWidget(Parent), Face(Face) {
    setObjectName(Name);
    setGeometry(Bounds);
    setFocusPolicy(Qt::NoFocus);
}

void TCalcLabel::SetPressed(bool Pressed) {
    if (pressed == Pressed)
        return;
    pressed = Pressed;
    update();
}

// Labels far enough below the top of their parent are framed: on the calculator every key,
// and neither display text.
void TCalcLabel::paintEvent(QPaintEvent*) {
    QPainter Painter(this);
    Painter.fillRect(rect(), ToQColor(pressed ? LookSettings.EditColor : Color));
    if (y() >= 32)
        FrameRect(Painter, rect(), ToQColor(LookSettings.FrameColor));
    Painter.setFont(font());
    Painter.setPen(ToQColor(pressed ? LookSettings.WindowColor : FontColor));
    Painter.drawText(rect(), int(Alignment | Qt::AlignVCenter), Face);
}

// A double click reaches here as a second press, so a fast double click types a key twice.
void TCalcLabel::mousePressEvent(QMouseEvent* Event) {
    Event->accept();
    if (Event->button() != Qt::LeftButton)
        return;
    clickStarted = true;
    Fire(OnMouseDown);
}

void TCalcLabel::mouseReleaseEvent(QMouseEvent* Event) {
    Event->accept();
    if (Event->button() != Qt::LeftButton)
        return;
    const bool Clicked = clickStarted && rect().contains(Event->position().toPoint());
    clickStarted = false;
    // The release shows the key normal before the click acts, so that a key the click lights
    // (Cancel lights "C") stays lit.
    Fire(OnMouseUp);
    if (Clicked)
        Fire(OnClick);
}
