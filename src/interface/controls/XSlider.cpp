#include "interface/controls/XSlider.h"

#include "interface/Focus.h"
#include "interface/LookSettings.h"
#include "interface/Screen.h"
#include "interface/controls/Painting.h"

#include <QPainter>
#include <cmath>

XSlider::XSlider(QWidget* Parent) : XControl(Parent), Flat(LookSettings.FlatSliders) {
    resize(LookSettings.ColumnWidth, LookSettings.SliderHeight);
}

XSlider::XSlider(QWidget* Parent, int Left, int Top) : XSlider(Parent) {
    move(Left, Top);
}

void XSlider::MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) {
    FocusParent(parentWidget());
    if (Button != Qt::LeftButton) {
        XControl::MouseDown(Button, Shift, X, Y);
        return;
    }
    Dragging = true;
    ScreenMode = false;
    if (OnDragStart)
        OnDragStart();
    DragStep(Shift, X, Y);
}

void XSlider::MouseMove(Qt::KeyboardModifiers Shift, int X, int Y) {
    DragStep(Shift, X, Y);
}

void XSlider::MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers, int, int) {
    if (Button != Qt::LeftButton)
        return;
    Dragging = false;
    if (OnDragEnd)
        OnDragEnd();
}

void XSlider::DragStep(Qt::KeyboardModifiers Shift, int X, int Y) {
    if (!Dragging)
        return;
    const bool alt = Shift.testFlag(Qt::AltModifier);
    const bool ctrl = Shift.testFlag(Qt::ControlModifier);
    const double lo = float(alt ? AltMin : Min);
    const double hi = float(alt ? AltMax : Max);
    if (Anchor == NoAnchor)
        Anchor = Value;
    double value = lo;
    if (lo != hi) {
        Screen& screen = Screen::Current();
        const int screenHeight = screen.ScreenRect().height();
        const int w = width();
        const int h = height();
        QPoint pointer = mapToGlobal(QPoint(X, Y));
        if (!ScreenMode && (Y < -h || Y >= 2 * h)) {
            ScreenMode = true;
            if (!ctrl && !LookSettings.TouchScreen) {
                double range = hi - lo;
                if (range == 0)
                    range = 1;
                // Puts the pointer on the row that stands for the current value, so the value
                // does not jump when the drag changes mode.
                pointer.setY(int(std::trunc((screenHeight - 1) * (1 - (Value - lo) / range))));
                screen.SetCursorPos(pointer);
            }
        }
        const double rows = screenHeight - 1;
        const double microscope = LookSettings.Microscope;
        if (!ctrl && !ScreenMode)
            value = lo + (hi - lo) * X / w;
        else if (!ctrl)
            value = lo + (hi - lo) * (1 - pointer.y() / rows);
        else if (!ScreenMode)
            value = Anchor + (hi - lo) * (X - LastX) * microscope / w;
        else
            value = Anchor + (hi - lo) * (LastScreenY - pointer.y()) * microscope / rows;
        LastScreenY = pointer.y();
        LastX = X;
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

void XSlider::paintEvent(QPaintEvent*) {
    const Shape shape = Geometry();
    QPainter painter(this);
    FrameRect(painter, shape.Frame, shape.FrameColor);
    RoundRect(painter, shape.Knob, shape.EllipseWidth, shape.EllipseHeight, shape.KnobColor);
}
