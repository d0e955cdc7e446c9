/*
 * Drives one slider binder with simulated mouse, key and program input and checks that its value,
 * knob, numeric field, stored bytes, undo list and OnWrite log stay in step. A test first binds
 * the slider to storage, then acts on it and compares the copies. The record, container and model
 * host come from the base fixture, so a rebind is what brings a new stored value into the slider.
 * OnWrite is logged to tell a change that is sent on from one that merely updates the display.
 */
#include "interface/params/XParamSlider.h"

#include "BinderFixture.h"
#include "interface/services/LookSettings.h"
#include "support/ScriptedModal.h"

#include <QTest>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace {

constexpr int ValueOffset = 2;

// A knob of 0..127 over one byte of the record, reset value 64, that logs what OnWrite sees.
class SliderTest : public BinderFixture {
protected:
    SliderTest() {
        Slider.Model = &Host;
        Slider.ResetValue = 64;
        Slider.OnWrite = [this](XParamSlider& binder) { Writes.push_back(binder.Value); };
    }

    // The byte has to be stored before Rebind, which reads it into Value. Binding sends no OnWrite
    // and empties the undo list, so a test may call this again to start afresh.
    void BindAt(std::uint8_t stored) {
        Record[ValueOffset] = stored;
        Slider.Rebind(Record[ValueOffset]);
    }

    // The point of the knob where a press or drag sets Target.
    QPoint KnobPointFor(float target) const {
        // Inverse of the knob's position-to-value mapping: with a width of 254, target 10 gives x
        // = 20. On a knob narrower than 127 pixels neighbouring targets would share a pixel and
        // the exact values expected below could not be hit.
        const XSlider& knob = Slider.Knob();
        return QPoint(int(std::lround(target * knob.width() / 127.0)), knob.height() / 2);
    }

    // The range 0..127 is repeated as the divisor in KnobPointFor, so the two must change
    // together.
    XParamSlider Slider{&Container,
                        "Tone",
                        &Container,
                        4,
                        4,
                        0,
                        127,
                        XParamSlider::KnobBound,
                        XParamSlider::KnobBound,
                        ""};
    // Holds Value as it stood at each OnWrite call, in order. Tests clear it between steps to
    // count one action alone.
    std::vector<float> Writes;
};

// Four mouse events make three writes but one undo entry, which holds the value from before the
// press and not the intermediate 50.
TEST_F(SliderTest, DragIsUndoneToItsStartValue) {
    BindAt(10);
    XSlider& knob = Slider.Knob();
    Press(knob, Qt::LeftButton, KnobPointFor(10));
    DragTo(knob, KnobPointFor(50));
    DragTo(knob, KnobPointFor(90));
    Release(knob, Qt::LeftButton, KnobPointFor(90));
    EXPECT_EQ(Record[ValueOffset], 90);
    EXPECT_EQ(Writes.size(), 3u) << "every step writes";
    ASSERT_EQ(Slider.UndoList.Size(), 1u);
    EXPECT_EQ(Slider.UndoList.Top(), 10);

    Writes.clear();
    // Undo writes through like an edit: value, byte and OnWrite all get 10. It uses up the entry
    // and pushes none for the 90 it replaces.
    Slider.Undo();
    EXPECT_EQ(Slider.Value, 10);
    EXPECT_EQ(Record[ValueOffset], 10);
    EXPECT_EQ(Writes, std::vector<float>{10});
    EXPECT_TRUE(Slider.UndoList.Empty());

    Slider.Undo();
    EXPECT_EQ(Writes.size(), 1u) << "an empty undo list changes nothing";
}

// What counts for undo is the net change of the whole gesture: 40 to 70 and back to 40 leaves
// nothing to return to, though the value moved in between.
TEST_F(SliderTest, DragThatEndsWhereItStartedLeavesNoUndo) {
    BindAt(40);
    XSlider& knob = Slider.Knob();
    Press(knob, Qt::LeftButton, KnobPointFor(40));
    DragTo(knob, KnobPointFor(70));
    DragTo(knob, KnobPointFor(40));
    Release(knob, Qt::LeftButton, KnobPointFor(40));
    EXPECT_TRUE(Slider.UndoList.Empty());
}

// The modifiers choose the target: none gives ResetValue, Shift the minimum, Alt the middle and
// both together the maximum. The cases alternate between caption and knob because both children
// must answer a right press.
TEST_F(SliderTest, RightPressResetsByModifier) {
    struct Case {
        Qt::KeyboardModifiers Shift;
        bool OnCaption;
        float Expected;
    };
    const Case cases[] = {
        {Qt::NoModifier, true, 64},
        {Qt::ShiftModifier, false, 0},
        // Half of 127 is 63.5, and the halves go to the even neighbour.
        {Qt::AltModifier, true, 64},
        {Qt::ShiftModifier | Qt::AltModifier, false, 127},
    };
    for (const Case& each : cases) {
        // The start value 10 differs from each expected result, so each reset pushes an entry.
        // Rebinding also clears the list, which keeps the size at 1 in later rounds.
        BindAt(10);
        Writes.clear();
        QWidget& target = each.OnCaption ? static_cast<QWidget&>(Slider.CaptionLabel())
                                         : static_cast<QWidget&>(Slider.Knob());
        Press(target, Qt::RightButton, QPoint(2, 2), each.Shift);
        EXPECT_EQ(Slider.Value, each.Expected) << each.Shift;
        EXPECT_EQ(Record[ValueOffset], each.Expected) << each.Shift;
        EXPECT_EQ(Writes, std::vector<float>{each.Expected}) << each.Shift;
        EXPECT_EQ(Slider.Knob().Anchor, each.Expected) << each.Shift;
        // Stops the test when the list is empty, since Top on the next line needs an entry.
        ASSERT_EQ(Slider.UndoList.Size(), 1u) << each.Shift;
        EXPECT_EQ(Slider.UndoList.Top(), 10) << each.Shift;

        Press(target, Qt::RightButton, QPoint(2, 2), Qt::ControlModifier);
        EXPECT_EQ(Slider.Value, 10) << "Ctrl undoes";
        EXPECT_TRUE(Slider.UndoList.Empty());
    }
}

// A left press on the knob is left out because that one starts a drag and does write.
TEST_F(SliderTest, LeftAndMiddlePressesOnTheCaptionResetNothing) {
    BindAt(10);
    Press(Slider.CaptionLabel(), Qt::MiddleButton, QPoint(2, 2));
    Press(Slider.Knob(), Qt::MiddleButton, QPoint(2, 2));
    Press(Slider.CaptionLabel(), Qt::LeftButton, QPoint(2, 2));
    EXPECT_EQ(Slider.Value, 10);
    EXPECT_TRUE(Writes.empty());
}

// Resetting 64 to 64 leaves no older value to restore, hence no undo entry, yet the model is
// marked once and OnWrite runs. A typed entry that changes nothing behaves differently and stays
// silent.
TEST_F(SliderTest, ResetToTheHeldValuePushesNothingButMarksAndWrites) {
    BindAt(64);
    ASSERT_FALSE(Host.Modified);
    Press(Slider.CaptionLabel(), Qt::RightButton, QPoint(2, 2));
    EXPECT_TRUE(Slider.UndoList.Empty());
    EXPECT_TRUE(Host.Modified);
    EXPECT_EQ(Host.Reports, 1);
    EXPECT_EQ(Writes, std::vector<float>{64});
}

TEST_F(SliderTest, TypedNumbersAreClampedAndAnUnchangedEntrySendsNothing) {
    BindAt(5);
    XEdit& field = Slider.NumericField();
    // Without the selection the digits would be inserted into the old text instead of replacing
    // it.
    field.selectAll();
    QTest::keyClicks(&field, "200");
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_EQ(Slider.Value, 127);
    EXPECT_EQ(Record[ValueOffset], 127);
    EXPECT_EQ(field.text(), "127");
    EXPECT_EQ(Slider.UndoList.Top(), 5);

    Writes.clear();
    field.selectAll();
    QTest::keyClicks(&field, "127");
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_TRUE(Writes.empty());
    EXPECT_EQ(Slider.UndoList.Size(), 1u);
}

// Ties go to the even neighbour, so 62.5 falls to 62 while 63.5 rises to 64. A negative zero from
// -0.5 would still compare equal to 0.
TEST_F(SliderTest, SetValueRoundsHalvesToEven) {
    BindAt(0);
    const std::pair<float, float> cases[] = {{62.5f, 62}, {63.5f, 64}, {10.4f, 10}, {-0.5f, 0}};
    for (const auto& [Given, Expected] : cases) {
        Slider.SetValue(Given);
        EXPECT_EQ(Slider.Value, Expected) << Given;
        EXPECT_EQ(Slider.Knob().Value, Expected) << Given;
    }
}

// SetValue does not clamp to the knob's range, as -7 shows. Values beyond 32 bits stop at the
// nearest limit and NaN becomes 0; a plain cast of those floats would be undefined behaviour.
TEST_F(SliderTest, WideValuesAreStoredTruncatedTowardZero) {
    Slider.Rebind(Wide);
    const std::pair<float, std::int32_t> cases[] = {
        {-7, -7}, {3e9f, 2147483647}, {-3e9f, -2147483647 - 1}, {std::nanf(""), 0}};
    for (const auto& [Given, Stored] : cases) {
        Slider.SetValue(Given);
        EXPECT_EQ(Wide, Stored) << Given;
    }
}

TEST_F(SliderTest, IncomingControlChangeMovesKnobAndField) {
    BindAt(0);
    Slider.ApplyControlChange(99);
    EXPECT_EQ(Record[ValueOffset], 99);
    EXPECT_EQ(Slider.Knob().Value, 99);
    EXPECT_EQ(Slider.NumericField().text(), "99");
    EXPECT_TRUE(Slider.UndoList.Empty());
}

// The handler changes Value and then throws. The exception reaches the caller, but Value must
// return to the 30 already stored, or slider and record would disagree.
TEST_F(SliderTest, FailingOnWriteLeavesValueAsItWasStored) {
    BindAt(0);
    Slider.OnWrite = [](XParamSlider& binder) {
        binder.Value = 1;
        throw std::runtime_error("port gone");
    };
    EXPECT_THROW(Slider.SetValue(30), std::runtime_error);
    EXPECT_EQ(Slider.Value, 30);
    EXPECT_EQ(Record[ValueOffset], 30);
}

// Old entries belong to the former binding; undoing one after a rebind would write 10 over the new
// 20.
TEST_F(SliderTest, RebindEmptiesTheUndoList) {
    BindAt(10);
    Press(Slider.CaptionLabel(), Qt::RightButton, QPoint(2, 2));
    ASSERT_FALSE(Slider.UndoList.Empty());
    BindAt(20);
    EXPECT_TRUE(Slider.UndoList.Empty());
    EXPECT_EQ(Slider.Value, 20);
    EXPECT_EQ(Slider.NumericField().text(), "20");
}

// With no location, OnRead supplies the value, and 250 is taken although it lies past the knob's
// maximum. The 0xAA fill makes a stray write to the record visible.
TEST_F(SliderTest, WithoutValueLocationOnlyTheEventsCarryTheValue) {
    Slider.OnRead = [](XParamSlider& binder) { binder.Value = 250; };
    Record.fill(0xAA);
    Slider.Rebind(XValueLocation());
    EXPECT_EQ(Slider.Value, 250);
    Slider.SetValue(7);
    EXPECT_EQ(Writes, std::vector<float>{7});
    for (std::uint8_t byte : Record)
        EXPECT_EQ(byte, 0xAA);
}

TEST_F(SliderTest, CalculatorOpensOnDoubleClickOrOnTouchScreensOnClick) {
    // The setting is global and put back by hand on the last line, so the checks between must be
    // EXPECT: a failing ASSERT would return early and leave it changed.
    const bool kept = LookSettings.TouchScreen;
    XEdit& field = Slider.NumericField();
    for (const bool touch : {false, true}) {
        LookSettings.TouchScreen = touch;
        // A new script for each round starts with an empty list of opened calculators. In the
        // touch round the count stays 1 after the double click, because the single click has
        // already opened it.
        ScriptedModal modal;
        ClickAt(field, Qt::LeftButton, QPoint(3, 3));
        EXPECT_EQ(modal.CalculatorEdits.size(), touch ? 1u : 0u) << touch;
        Press(field, Qt::LeftButton, QPoint(3, 3));
        Release(field, Qt::LeftButton, QPoint(3, field.height() + 5));
        EXPECT_EQ(modal.CalculatorEdits.size(), touch ? 1u : 0u) << "released outside: no click";
        SendMouse(field, QEvent::MouseButtonDblClick, Qt::LeftButton, QPoint(3, 3), {},
                  Qt::LeftButton);
        EXPECT_EQ(modal.CalculatorEdits.size(), 1u) << touch;
        for (XEdit* opened : modal.CalculatorEdits)
            EXPECT_EQ(opened, &field);
    }
    LookSettings.TouchScreen = kept;
}

} // namespace
