/*
 * Drives the editor by keyboard alone and checks where the focus goes and which MIDI messages
 * leave. SetUp makes the window active, since key presses here go to whichever widget the
 * application reports as focused. A test puts the focus on a control, presses keys, and compares
 * SentSinceLast with the messages expected. Because that call also empties the record, an extra
 * message from any key in between shows up in the next comparison.
 */
#include "AccessRig.h"

#include <QApplication>

namespace {

class KeyboardEditor : public AccessRig {
protected:
    void SetUp() override {
        AccessRig::SetUp();
        Form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    }

    static void Press(Qt::Key key) {
        // Looked up anew for each key, so that keys follow the focus into a drop-down list and
        // back. A failed ASSERT leaves only this helper; the calling test goes on.
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, key);
    }

    // The control of each row that takes the keyboard, in the page's order.
    std::vector<QWidget*> TabStops() {
        std::vector<QWidget*> stops;
        for (XPatchButton* slot : Form->PatchButtons())
            stops.push_back(slot);
        for (IParam* param : Form->Binders()) {
            if (auto* knob = dynamic_cast<XParamSlider*>(param))
                stops.push_back(&knob->NumericField());
            else if (auto* list = dynamic_cast<XParamCombo*>(param))
                stops.push_back(&list->ListControl());
            else if (auto* text = dynamic_cast<XParamEdit*>(param))
                stops.push_back(&text->TextField());
            else if (auto* button = dynamic_cast<XParamButton*>(param))
                stops.push_back(button);
        }
        for (XButton* button : Form->ActionButtons())
            stops.push_back(button);
        return stops;
    }
};

TEST_F(KeyboardEditor, TabReachesEveryRowInReadingOrderAndWraps) {
    const std::vector<QWidget*> expected = TabStops();
    Slot(0).setFocus(Qt::TabFocusReason);
    std::vector<QWidget*> reached{QApplication::focusWidget()};
    // One Tab per stop gives one widget more than there are stops, and the last must be the first
    // slot again.
    for (std::size_t step = 1; step <= expected.size(); ++step) {
        Press(Qt::Key_Tab);
        reached.push_back(QApplication::focusWidget());
    }
    std::vector<QWidget*> wrapped = expected;
    wrapped.push_back(expected.front());
    EXPECT_EQ(reached, wrapped);
}

// Each key in a knob's number field sends its control change at once.
TEST_F(KeyboardEditor, UpDownAndPageKeysStepAKnobAndSendEachStep) {
    Slot(5).Click();
    SentSinceLast();
    XParamSlider& registration = Row<XParamSlider>("Registration");
    registration.NumericField().setFocus(Qt::TabFocusReason);
    // From 99 the values go 100, 99, then a page step of 13 to 112 and 125, then 126. The next
    // page would give 139 and stops at 127. Going down, 127 - 13 = 114, then 113.
    const struct {
        Qt::Key Key;
        int Expected;
    } steps[] = {{Qt::Key_Up, 100},       {Qt::Key_Down, 99}, {Qt::Key_PageUp, 112},
                 {Qt::Key_PageUp, 125},   {Qt::Key_Up, 126},  {Qt::Key_PageUp, 127},
                 {Qt::Key_PageDown, 114}, {Qt::Key_Down, 113}};
    for (const auto& step : steps) {
        Press(step.Key);
        EXPECT_EQ(SentSinceLast(), Messages{ControlChange(70, step.Expected)}) << step.Expected;
        EXPECT_EQ(registration.NumericField().text(), QString::number(step.Expected));
    }
    // At the end of the range a step changes nothing and sends nothing.
    Interface(&registration.Knob()).valueInterface()->setCurrentValue(0);
    // Drops the message caused by setting the knob to 0, so that the check below sees the Down key
    // alone.
    SentSinceLast();
    Press(Qt::Key_Down);
    EXPECT_EQ(SentSinceLast(), Messages{});
}

TEST_F(KeyboardEditor, SpaceAndReturnPressSlotsSwitchesAndActionButtonsAndKeepTheFocus) {
    Slot(5).setFocus(Qt::TabFocusReason);
    Press(Qt::Key_Space);
    EXPECT_EQ(SentSinceLast(), (Messages{ProgramChange(5), EditBufferDump(5)}));
    EXPECT_TRUE(Slot(5).Active);
    EXPECT_EQ(QApplication::focusWidget(), &Slot(5));

    Slot(2).setFocus(Qt::TabFocusReason);
    Press(Qt::Key_Return);
    EXPECT_EQ(SentSinceLast(), (Messages{ProgramChange(2), EditBufferDump(2)}));

    const bool wasOn = EnsembleSwitch().State;
    EnsembleSwitch().setFocus(Qt::TabFocusReason);
    Press(Qt::Key_Space);
    EXPECT_EQ(SentSinceLast(), Messages{ControlChange(75, wasOn ? 0 : 1)});

    XButton& send = ActionButton("Send Patch");
    send.setFocus(Qt::TabFocusReason);
    Press(Qt::Key_Return);
    // Slot 2 is the target because the Return above made it current.
    EXPECT_EQ(SentSinceLast(), Messages{BuildDump(Form->CurrentPatch(), 2, 0)});
    // The progress box took the activation; the button is still the window's focus.
    EXPECT_EQ(Form->focusWidget(), &send);
}

// A release whose press went elsewhere does nothing: the field's Enter acts on its release too.
TEST_F(KeyboardEditor, AReleaseWithoutItsPressPressesNothing) {
    Slot(5).setFocus(Qt::TabFocusReason);
    // Sent straight to the slot with no press before it, as happens when the press was taken by
    // another control.
    QTest::keyRelease(&Slot(5), Qt::Key_Return);
    EXPECT_EQ(SentSinceLast(), Messages{});
}

TEST_F(KeyboardEditor, ArrowsChooseAListsEntryAndSpaceDropsItDownForTheKeys) {
    XCombo& octave = Row<XParamCombo>("Octave").ListControl();
    octave.setFocus(Qt::TabFocusReason);
    Press(Qt::Key_Down);
    EXPECT_EQ(SentSinceLast(), Messages{ControlChange(71, 1)});
    EXPECT_EQ(octave.Text, "Both");
    // The list is at entry 1: the first Up chooses entry 0 and the second finds no entry above.
    // One message must leave, with no wrap to the end and no repeated 0.
    Press(Qt::Key_Up);
    Press(Qt::Key_Up);
    EXPECT_EQ(SentSinceLast(), Messages{ControlChange(71, 0)});

    Press(Qt::Key_Space);
    ASSERT_TRUE(octave.DropList()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), octave.DropList());
    // Two steps from entry 0 reach entry 2. Moving in the open list sends nothing; the single
    // message below comes with the Return that chooses the entry.
    Press(Qt::Key_Down);
    Press(Qt::Key_Down);
    Press(Qt::Key_Return);
    EXPECT_EQ(SentSinceLast(), Messages{ControlChange(71, 2)});
    EXPECT_FALSE(octave.DropList()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), &octave);
}

} // namespace
