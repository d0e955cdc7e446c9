#pragma once

#include <QWidget>
#include <functional>

// The morph pad: a square with a corner patch at each corner and a point that the mouse drags
// and the arrow keys move (Shift for larger steps). The point runs from 0 to Scale on each axis;
// OnMoved reports every move, by hand or by SetPoint.
class TMorphPad : public QWidget {
public:
    static constexpr int Scale = 127;

    explicit TMorphPad(QWidget* parent);

    int X() const { return PointX; }
    int Y() const { return PointY; }
    void SetPoint(int x, int y);
    // The corners' captions, top left first, then top right, bottom left, bottom right.
    void SetCornerNames(const QStringList& names);

    std::function<void(int x, int y)> OnMoved;

    QSize sizeHint() const override { return {180, 180}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The square the point moves in, inside the margins that the corner names take.
    QRect Field() const;
    void MoveTo(const QPoint& position);

    int PointX = 0;
    int PointY = 0;
    QStringList CornerNames;
};
