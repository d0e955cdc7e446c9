/*
 * Checks how the slider paints its value and how a mouse drag changes it. The paint tests render a
 * knob of fixed size and compare single pixels at the edges of the bar or marker. The drag tests
 * use a knob with an owner that records each step and writes back a rounded value. A press starts
 * the drag in the strip, and leaving the band around it switches to a mode where the screen row
 * sets the value. A fake screen records the pointer moves this asks for.
 */
#include "interface/controls/XSlider.h"

#include "ControlTestSupport.h"
#include "support/FakeScreen.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

constexpr int W = 151;
constexpr int H = 16;
constexpr int Mid = H / 2;

// Sets only size, range and value. Tests choose the look, the Alt range and the overflow marks
// themselves.
XSlider& Sized(XSlider& knob, double min, double max, float value) {
    knob.resize(W, H);
    knob.Min = min;
    knob.Max = max;
    knob.Value = value;
    return knob;
}

TEST(XSliderPaint, FlatBarFromTheLeftEdgeToTheValue) {
    XSlider knob;
    knob.Flat = true;
    Sized(knob, 0, 127, 0);
    QImage image = Render(knob);
    EXPECT_EQ(image.pixelColor(0, Mid), Look(LookSettings.FrameColor));
    EXPECT_EQ(image.pixelColor(1, Mid), Untouched) << "no bar at the minimum";
    EXPECT_EQ(image.pixelColor(W / 2, Mid), Untouched);

    knob.Value = 127;
    image = Render(knob);
    // At the maximum the bar's outline stands on x = 1 and x = W - 2.
    EXPECT_EQ(image.pixelColor(1, Mid), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(W - 2, Mid), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(W - 1, Mid), Look(LookSettings.FrameColor));
    EXPECT_EQ(image.pixelColor(W / 2, Mid), Look(LookSettings.SliderColor));
    EXPECT_EQ(image.pixelColor(W / 2, H - 2), Untouched) << "the bar ends above H - 2";
}

TEST(XSliderPaint, MarkerStandsFlushWithTheRightEdgeAtTheMaximum) {
    XSlider knob;
    knob.Flat = false;
    Sized(knob, 0, 127, 127);
    knob.Highlighted = true;
    // If the scaled size is 7, the marker covers columns 144 to 150: black at both ends, filled at
    // 147, and column 143 is not painted.
    const int d = ScaledSize(7);
    const QImage image = Render(knob);
    EXPECT_EQ(image.pixelColor(W - d, Mid), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(W - 1, Mid), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(W - d / 2 - 1, Mid), Look(LookSettings.SliderColor));
    EXPECT_EQ(image.pixelColor(W - d - 1, Mid), Untouched);
    EXPECT_EQ(image.pixelColor(W / 2, 0), Look(LookSettings.KnobColor)) << "highlighted frame";
}

TEST(XSliderPaint, EmptyRangePutsTheMarkerAtTheLeftEdge) {
    XSlider knob;
    knob.Flat = false;
    // With Min equal to Max, the share (Value - Min) / (Max - Min) would be 0 / 0, so this range
    // needs an answer of its own.
    Sized(knob, 5, 5, 5);
    EXPECT_EQ(knob.Geometry().Knob.left(), 0);
}

TEST(XSliderPaint, OverflowColourOnlyBeyondAMarkedEnd) {
    struct Case {
        std::uint8_t Marks;
        float Value;
        TColor Expected;
    };
    // A value of exactly 127 is still inside the range, and 140 without a mark keeps the normal
    // colour. Scaled to the strip, 1e10 lies about 1.2e10 pixels out, more than a 32-bit int can
    // hold.
    const Case cases[] = {
        {XSlider::AboveRange, 140, LookSettings.OverflowColor},
        {XSlider::AboveRange, 127, LookSettings.SliderColor},
        {0, 140, LookSettings.SliderColor},
        {XSlider::BelowRange, -3, LookSettings.OverflowColor},
        // Far beyond the strip's pixels, as a stored value outside the knob's range can be.
        {XSlider::AboveRange, 1e10f, LookSettings.OverflowColor},
        {XSlider::BelowRange, -1e10f, LookSettings.OverflowColor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Value);
        XSlider knob;
        knob.Flat = true;
        Sized(knob, 0, 127, c.Value);
        knob.OverflowMarks = c.Marks;
        const QImage image = Render(knob);
        // Above the range the bar is at the right edge; below it, a marker knob shows the colour.
        if (c.Value < 0) {
            // The knob is rendered again because the first image used the flat look. Column 3 is
            // the middle of a marker 7 pixels wide at the left edge.
            knob.Flat = false;
            EXPECT_EQ(Render(knob).pixelColor(3, Mid), Look(c.Expected));
        } else {
            EXPECT_EQ(image.pixelColor(W - 5, Mid), Look(c.Expected));
        }
    }
}

// A knob whose owner rounds every step as the continuous binder does and records the steps.
struct OwnedKnob {
    XSlider Knob;
    std::vector<float> Steps;
    int Starts = 0;
    int Ends = 0;

    OwnedKnob(double min, double max, float value) {
        Sized(Knob, min, max, value);
        Knob.OnDragStart = [this] { ++Starts; };
        // Steps keeps the value as the knob reported it, while Value gets the rounded one: 62.6 is
        // recorded as 62.6 and stored as 63. The callbacks capture this, so the object must stay
        // where it was built.
        Knob.OnDragStep = [this](float v) {
            Steps.push_back(v);
            Knob.Value = std::nearbyint(v);
        };
        Knob.OnDragEnd = [this] { ++Ends; };
    }
};

TEST(XSliderDrag, APressSetsTheValueFromThePointerAtOnce) {
    struct Case {
        int X;
        Qt::KeyboardModifiers Shift;
        float Expected;
    };
    // Positions outside the strip are held to its ends, so -20 gives 0 and W + 20 gives 127. With
    // Alt the same two ends stand for AltMin and AltMax.
    const Case cases[] = {
        {0, {}, 0},
        {W, {}, 127},
        {-20, {}, 0},
        {W + 20, {}, 127},
        {W, Qt::AltModifier, 255},
        {0, Qt::AltModifier, -10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.X);
        OwnedKnob owned(0, 127, 64);
        owned.Knob.AltMin = -10;
        owned.Knob.AltMax = 255;
        Press(owned.Knob, Qt::LeftButton, QPoint(c.X, Mid), c.Shift);
        ASSERT_EQ(owned.Steps.size(), 1u);
        EXPECT_EQ(owned.Steps[0], c.Expected);
        EXPECT_EQ(owned.Starts, 1);
        // No release has been sent, so the drag is still on.
        EXPECT_TRUE(owned.Knob.Dragging);
    }
}

TEST(XSliderDrag, LeavingTheBandAroundTheKnobSwitchesToTheScreenWideDrag) {
    struct Case {
        int Y;
        bool Switches;
    };
    // The band reaches one knob height above and below the knob. With H = 16, rows -16 to 31 stay
    // in the strip drag, and -17 and 32 are the first to switch.
    const Case cases[] = {{-H, false}, {-H - 1, true}, {2 * H - 1, false}, {2 * H, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Y);
        // A new screen for each case, so Moves starts empty and its count belongs to this drag.
        InstalledFakeScreen screen;
        OwnedKnob owned(0, 127, 0);
        Press(owned.Knob, Qt::LeftButton, QPoint(75, Mid));
        const float pressed = owned.Knob.Value;
        Move(owned.Knob, QPoint(75, c.Y));
        EXPECT_EQ(owned.Knob.ScreenMode, c.Switches);
        if (!c.Switches) {
            EXPECT_TRUE(screen.Moves.empty());
            continue;
        }
        // The pointer goes to the screen row of the value, so the value stays put.
        const int rows = screen.ScreenRect().height() - 1;
        // The top row is the maximum, so the share is turned round. On a screen of 1080 rows a
        // value of 63 gives 1079 * (1 - 63 / 127), cut to row 543.
        const int row = int(std::trunc(rows * (1 - pressed / 127.0)));
        ASSERT_EQ(screen.Moves.size(), 1u);
        EXPECT_EQ(screen.Moves[0], QPoint(owned.Knob.mapToGlobal(QPoint(75, 0)).x(), row));
        // Cutting to a whole row and the owner's rounding can shift the value slightly, hence the
        // tolerance.
        EXPECT_NEAR(owned.Knob.Value, pressed, 1.0);

        // From then on the pointer's screen row sets the value: the top row is the maximum.
        const QPoint top = owned.Knob.mapFromGlobal(QPoint(0, 0));
        Move(owned.Knob, QPoint(75, top.y()));
        EXPECT_EQ(owned.Steps.back(), 127);
        Release(owned.Knob, Qt::LeftButton, QPoint(75, top.y()));
        EXPECT_FALSE(owned.Knob.Dragging);
        EXPECT_EQ(owned.Ends, 1);
    }
}

TEST(XSliderDrag, AValueBeyondTheRangeAtTheSwitchPutsThePointerOnTheEndRow) {
    struct Case {
        int AltX;
        int ExpectedRow; // -1: the bottom row
        float Expected;
    };
    const Case cases[] = {{W, 0, 127}, {0, -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.AltX);
        InstalledFakeScreen screen;
        OwnedKnob owned(0, 127, 0);
        // The number field's range, far wider than the knob's.
        owned.Knob.AltMin = -1e10;
        owned.Knob.AltMax = 1e10;
        Press(owned.Knob, Qt::LeftButton, QPoint(c.AltX, Mid), Qt::AltModifier);
        // This move has no Alt, so the range 0 to 127 applies again while Value is still at one of
        // the far ends. Unlimited, the row for 1e10 would lie far above the screen.
        Move(owned.Knob, QPoint(75, 2 * H));
        ASSERT_EQ(screen.Moves.size(), 1u);
        const int bottom = screen.ScreenRect().height() - 1;
        // The bottom row depends on the fake screen's height, so the table marks it with -1.
        EXPECT_EQ(screen.Moves[0].y(), c.ExpectedRow < 0 ? bottom : c.ExpectedRow);
        EXPECT_EQ(owned.Steps.back(), c.Expected);
    }
}

TEST(XSliderDrag, TouchScreenAndCtrlLeaveThePointerWhereItIs) {
    for (bool touch : {true, false}) {
        LookGuard look;
        LookSettings.TouchScreen = touch;
        InstalledFakeScreen screen;
        OwnedKnob owned(0, 127, 0);
        // Each run has just one of the two causes, touch screen or Ctrl, so neither can hide a
        // failure of the other.
        const Qt::KeyboardModifiers shift = touch ? Qt::NoModifier : Qt::ControlModifier;
        Press(owned.Knob, Qt::LeftButton, QPoint(75, Mid), shift);
        Move(owned.Knob, QPoint(75, 3 * H), shift);
        EXPECT_TRUE(owned.Knob.ScreenMode);
        EXPECT_TRUE(screen.Moves.empty());
    }
}

TEST(XSliderDrag, CtrlDragMovesByMicroscopeTimesTheRangeOverTheWidth) {
    OwnedKnob owned(0, 1000, 0);
    // Replaces the rounding callback with one that only records, since rounding would spoil the
    // fine steps. Value still follows the drag, because the knob sets it itself.
    owned.Knob.OnDragStep = [&](float v) { owned.Steps.push_back(v); };
    Press(owned.Knob, Qt::LeftButton, QPoint(W / 2, Mid));
    Release(owned.Knob, Qt::LeftButton, QPoint(W / 2, Mid));
    const float start = owned.Knob.Value;
    // The press continues from the previous drag's LastX, so it does not move the value.
    Press(owned.Knob, Qt::LeftButton, QPoint(W / 2, Mid), Qt::ControlModifier);
    EXPECT_FLOAT_EQ(owned.Knob.Value, start);
    Move(owned.Knob, QPoint(W / 2 + W, Mid), Qt::ControlModifier);
    EXPECT_FLOAT_EQ(owned.Knob.Value, start + 1000 * LookSettings.Microscope);
    // Ctrl steps count from the last position, not from the press. The pointer goes from x = 226
    // to -76, two widths back, which turns one step above start into one step below.
    Move(owned.Knob, QPoint(W / 2 - W, Mid), Qt::ControlModifier);
    EXPECT_FLOAT_EQ(owned.Knob.Value, start - 1000 * LookSettings.Microscope);
}

TEST(XSliderDrag, RightPressReportsAndStartsNoDrag) {
    OwnedKnob owned(0, 127, 10);
    int presses = 0;
    owned.Knob.OnMouseDown = [&](Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
        EXPECT_EQ(button, Qt::RightButton);
        ++presses;
    };
    // A left press at x = 100 would set a value far above 10, so an unchanged 10 at the end shows
    // that the position was ignored.
    Press(owned.Knob, Qt::RightButton, QPoint(100, Mid));
    Move(owned.Knob, QPoint(120, Mid), {}, Qt::RightButton);
    Release(owned.Knob, Qt::RightButton, QPoint(120, Mid));
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(owned.Steps.empty());
    EXPECT_EQ(owned.Starts + owned.Ends, 0);
    EXPECT_EQ(owned.Knob.Value, 10);
}

} // namespace
