#pragma once

#include "interface/LookSettings.h"

#include <QWidget>
#include <functional>

// A text label of the calculator: a key or a display text. A key takes a left press and its
// release; "pressed" swaps the key's background and text colours until it is released.
class TCalcLabel : public QWidget {
    Q_OBJECT

public:
    TCalcLabel(QWidget* Parent, const QString& Name, const QString& Face, QRect Bounds);

    QString Face;
    QChar KeyChar;
    Qt::Alignment Alignment = Qt::AlignCenter;
    // The colours of the label when it is not pressed.
    TColor Color = 0;
    TColor FontColor = 0;

    bool Pressed() const { return pressed; }
    void SetPressed(bool Pressed);

    std::function<void()> OnMouseDown;
    std::function<void()> OnMouseUp;
    std::function<void()> OnClick;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;

private:
    bool pressed = false;
    // A left press landed here; its release inside completes a click.
    bool clickStarted = false;
};
