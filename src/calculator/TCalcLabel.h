#pragma once

#include "interface/services/LookSettings.h"

#include <QWidget>
#include <functional>

// A text label of the calculator: a key or a display text. A key takes a left press and its
// release; "pressed" swaps the key's background and text colours until it is released.
class TCalcLabel : public QWidget {
    Q_OBJECT

public:
    TCalcLabel(QWidget* parent, const QString& name, const QString& face, QRect bounds);

    QString Face;
    QChar KeyChar;
    Qt::Alignment Alignment = Qt::AlignCenter;
    // The colours of the label when it is not pressed.
    TColor Color = 0;
    TColor FontColor = 0;

    bool Pressed() const { return IsPressed; }
    void SetPressed(bool pressed);

    std::function<void()> OnMouseDown;
    std::function<void()> OnMouseUp;
    std::function<void()> OnClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool IsPressed = false;
    // A left press landed here; its release inside completes a click.
    bool ClickStarted = false;
};
