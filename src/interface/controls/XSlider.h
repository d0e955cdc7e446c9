#pragma once

#include "interface/controls/XControl.h"

#include <cstdint>
#include <functional>
#include <optional>

// The knob of a continuous parameter: a strip that shows where Value lies between Min and Max
// and sets it by a left drag. The pointer's place along the strip sets the value; leaving a band
// around the strip vertically switches to a screen-wide drag in which the screen's height spans
// the range; Ctrl makes the drag relative and fine, scaled by the Microscope setting.
class XSlider : public XControl {
    Q_OBJECT

public:
    enum : std::uint8_t { BelowRange = 1, AboveRange = 2 };
    // Marks Anchor as not yet set.
    static constexpr float NoAnchor = 1000000000.0f;

    explicit XSlider(QWidget* parent = nullptr);
    XSlider(QWidget* parent, int left, int top);

    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
    void MouseMove(Qt::KeyboardModifiers shift, int x, int y) override;
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;

    // What the knob paints: the frame, and the bar or marker with its colour.
    struct Shape {
        QRect Frame;
        QColor FrameColor;
        // Empty when nothing is drawn (a flat knob at its minimum).
        QRect Knob;
        int EllipseWidth = 0;
        int EllipseHeight = 0;
        QColor KnobColor;
    };
    Shape Geometry() const;
    bool Overflowing() const;

    float Value = 0;
    double Min = 0;
    double Max = 0;
    double AltMin = 0;
    double AltMax = 0;
    std::uint8_t OverflowMarks = 0;
    bool Flat;
    bool Highlighted = false;
    bool Dragging = false;
    bool ScreenMode = false;
    int LastScreenY = 0;
    int LastX = 0;
    float Anchor = NoAnchor;

    // The owner's part of a drag: the start, every step with the knob's new Value (the owner
    // rounds it, stores it back into Value and repaints), and the end.
    std::function<void()> OnDragStart;
    std::function<void(float newValue)> OnDragStep;
    std::function<void()> OnDragEnd;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void DragStep(Qt::KeyboardModifiers shift, int x, int y);
    // The pointer's screen row for this step; leaving the band around the knob switches to the
    // screen-wide drag.
    int ScreenRow(bool ctrl, double lo, double hi, int x, int y);
    // The value the pointer stands for, before it is clamped to Lo..Hi.
    double PointerValue(bool ctrl, double lo, double hi, int x, int screenY) const;

    // The value last painted; see paintEvent.
    std::optional<float> PaintedValue;
};
