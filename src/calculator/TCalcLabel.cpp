#include "calculator/TCalcLabel.h"

#include "interface/services/ErrorGuard.h"
#include "interface/controls/Painting.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

void Fire(const std::function<void()>& event) {
    if (event)
        Guarded(event);
}

} // namespace

TCalcLabel::TCalcLabel(QWidget* parent, const QString& name, const QString& face, QRect bounds)
    : QWidget(parent), Face(face) {
    setObjectName(name);
    setGeometry(bounds);
    setFocusPolicy(Qt::NoFocus);
}

void TCalcLabel::SetPressed(bool newPressed) {
    if (IsPressed == newPressed)
        return;
    IsPressed = newPressed;
    update();
}

// Labels far enough below the top of their parent are framed: on the calculator every key,
// and neither display text.
void TCalcLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(IsPressed ? LookSettings.EditColor : Color));
    if (y() >= 32)
        FrameRect(painter, rect(), ToQColor(LookSettings.FrameColor));
    painter.setFont(font());
    painter.setPen(ToQColor(IsPressed ? LookSettings.WindowColor : FontColor));
    painter.drawText(rect(), int(Alignment | Qt::AlignVCenter), Face);
}

// A double click reaches here as a second press, so a fast double click types a key twice.
void TCalcLabel::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    ClickStarted = true;
    Fire(OnMouseDown);
}

void TCalcLabel::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    const bool clicked = ClickStarted && rect().contains(event->position().toPoint());
    ClickStarted = false;
    // The release shows the key normal before the click acts, so that a key the click lights
    // (Cancel lights "C") stays lit.
    Fire(OnMouseUp);
    if (clicked)
        Fire(OnClick);
}
