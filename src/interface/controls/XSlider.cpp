#include "interface/controls/XSlider.h"

#include "interface/services/Focus.h"
#include "interface/services/LookSettings.h"
#include "interface/services/Screen.h"
#include "interface/controls/Painting.h"

#include <QAccessible>
#include <QPainter>
#include <cmath>

XSlider::XSlider(QWidget* parent) : XControl(parent), Flat(LookSettings.FlatSliders) {
    resize(LookSettings.ColumnWidth, LookSettings.SliderHeight);
}

XSlider::XSlider(QWidget* parent, int left, int top) : XSlider(parent) {
    move(left, top);
}

void XSlider::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    FocusParent(parentWidget());
    if (button != Qt::LeftButton) {
        XControl::MouseDown(button, shift, x, y);
        return;
    }
    Dragging = true;
    ScreenMode = false;
    if (OnDragStart)
        OnDragStart();
    DragStep(shift, x, y);
}

void XSlider::MouseMove(Qt::KeyboardModifiers shift, int x, int y) {
    DragStep(shift, x, y);
}

void XSlider::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
    if (button != Qt::LeftButton)
        return;
    Dragging = false;
    if (OnDragEnd)
        OnDragEnd();
}

void XSlider::DragStep(Qt::KeyboardModifiers shift, int x, int y) {
    if (!Dragging)
        return;
    const bool alt = shift.testFlag(Qt::AltModifier);
    const bool ctrl = shift.testFlag(Qt::ControlModifier);
    const double lo = float(alt ? AltMin : Min);
    const double hi = float(alt ? AltMax : Max);
    if (Anchor == NoAnchor)
        Anchor = Value;
    double value = lo;
    if (lo != hi) {
        const int screenY = ScreenRow(ctrl, lo, hi, x, y);
        value = PointerValue(ctrl, lo, hi, x, screenY);
        LastScreenY = screenY;
        LastX = x;
    }
    if (value < lo)
        value = lo;
    else if (value > hi)
        value = hi;
    Value = float(value);
    Anchor = Value;
    if (OnDragStep)
        OnDragStep(Value);
    else
        repaint();
}

int XSlider::ScreenRow(bool ctrl, double lo, double hi, int x, int y) {
    QPoint pointer = mapToGlobal(QPoint(x, y));
    if (ScreenMode || (y >= -height() && y < 2 * height()))
        return pointer.y();
    ScreenMode = true;
    if (ctrl || LookSettings.TouchScreen)
        return pointer.y();
    double range = hi - lo;
    if (range == 0)
        range = 1;
    // The pointer goes to the row that stands for the current value, so the value does not jump
    // when the drag changes mode. A value beyond Lo..Hi (reached with Alt before it was let go)
    // stands on the end row, where the screen would stop the pointer anyway.
    Screen& screen = Screen::Current();
    const int rows = screen.ScreenRect().height() - 1;
    double row = std::trunc(rows * (1 - (Value - lo) / range));
    if (!(row > 0))
        row = 0;
    else if (row > rows)
        row = rows;
    pointer.setY(int(row));
    screen.SetCursorPos(pointer);
    return pointer.y();
}

double XSlider::PointerValue(bool ctrl, double lo, double hi, int x, int screenY) const {
    const double rows = Screen::Current().ScreenRect().height() - 1;
    const double microscope = LookSettings.Microscope;
    const int w = width();
    if (!ctrl && !ScreenMode)
        return lo + (hi - lo) * x / w;
    if (!ctrl)
        return lo + (hi - lo) * (1 - screenY / rows);
    if (!ScreenMode)
        return Anchor + (hi - lo) * (x - LastX) * microscope / w;
    return Anchor + (hi - lo) * (LastScreenY - screenY) * microscope / rows;
}

bool XSlider::Overflowing() const {
    return ((OverflowMarks & BelowRange) && Min - 0.0000001 > Value) ||
           ((OverflowMarks & AboveRange) && Value > Max + 0.0000001);
}

XSlider::Shape XSlider::Geometry() const {
    const int w = width();
    const int h = height();
    Shape shape;
    shape.Frame = rect();
    shape.FrameColor = ToQColor(Highlighted ? LookSettings.KnobColor : LookSettings.FrameColor);
    shape.KnobColor =
        ToQColor(Overflowing() ? LookSettings.OverflowColor : LookSettings.SliderColor);
    double position = Min == Max ? 0 : std::trunc((Value - Min) * w / (Max - Min)) - 3;
    // Pinned before it becomes pixels, so that a value far outside the range (or not a number)
    // cannot overflow; every position from the right edge on paints alike.
    if (!(position > 0))
        position = 0;
    else if (position > w)
        position = w;
    int p = int(position);
    if (Flat) {
        if (p + 5 >= w)
            p = w - 5;
        if (p > 0)
            shape.Knob = Bounds(1, 1, p + 4, h - 2);
        shape.EllipseWidth = 4;
        shape.EllipseHeight = h - 2;
        return shape;
    }
    const int d = ScaledSize(7);
    if (p + d >= w)
        p = w - d;
    shape.Knob = Bounds(p, 0, p + d, h);
    shape.EllipseWidth = d;
    shape.EllipseHeight = h - 1;
    return shape;
}

// The owner sets Value and repaints, from a drag, a typed number or an incoming control change
// alike; telling the change when it is painted lets a screen reader follow every one of them.
void XSlider::paintEvent(QPaintEvent*) {
    if (PaintedValue && *PaintedValue != Value) {
        QAccessibleValueChangeEvent change(this, double(Value));
        QAccessible::updateAccessibility(&change);
    }
    PaintedValue = Value;
    const Shape shape = Geometry();
    QPainter painter(this);
    FrameRect(painter, shape.Frame, shape.FrameColor);
    RoundRect(painter, shape.Knob, shape.EllipseWidth, shape.EllipseHeight, shape.KnobColor);
}
