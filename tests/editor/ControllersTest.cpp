/*
 * Tests the binding of hardware knobs to rows of the editor, by clicking the real windows and
 * delivering control changes on the keyboard's input. While the desk is learning, a clicked row
 * becomes the target and the next controller is bound to it; after that the controller moves the
 * row, and the synthesizer hears the row's own controller number or a dump. Controllers without a
 * binding pass through unchanged. Each test begins with StartWithKeyboard, which also empties the
 * record of sent messages, so later checks see what the knobs caused.
 */
#include "EditorTestRig.h"
#include "controllers/XControllerMap.h"
#include "controllerswindow/TControllersForm.h"
#include "editor/TControllerDesk.h"
#include "explore/TExploreForm.h"
#include "explore/TMorphPad.h"

#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

// Offsets into the patch data, which are also what a binding holds as its Byte.
constexpr int Registration = 0;
constexpr int SplitKey = 9;

// An editor whose thru input is the keyboard, on the editor's channel 1.
class Controllers : public EditorRig {
protected:
    TEditorForm& StartWithKeyboard() {
        Store("MIDI", "Thru", "Keyboard");
        StartConnected();
        SentSinceLast();
        return *Form;
    }

    TControllerDesk& Desk() const { return Form->Controllers(); }

    // Both numbers must be 0 to 127 to be MIDI data bytes. The status B0h is channel 1 for the
    // user and channel 0 in the map, hence Find(0, 21) below.
    void Knob(int number, int value) {
        Receive(KeyboardDevice, {0xB0, std::uint8_t(number), std::uint8_t(value)});
    }

    // Learn pressed, the row's knob pressed, the hardware knob moved.
    void Learn(const QString& row, int number) {
        QTest::mouseClick(&Form->OpenControllers().LearnButton(), Qt::LeftButton);
        QTest::mouseClick(&Row<XParamSlider>(row).Knob(), Qt::LeftButton);
        // This first value makes the binding and is not applied to the row.
        Knob(number, 1);
    }
};

TEST_F(Controllers, ALearnedKnobMovesItsRowAsTheKnobOnScreenWouldAndOthersPassAsBefore) {
    StartWithKeyboard();
    const float before = Row<XParamSlider>("Registration").Value;
    QTest::mouseClick(&Form->OpenControllers().LearnButton(), Qt::LeftButton);
    QTest::mouseClick(&Row<XParamSlider>("Registration").Knob(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(2, 2));
    // While learning, the press on the knob picks the target and must not turn it, so the value
    // and the modified flag stay as they were.
    EXPECT_EQ(Desk().LearningTarget(), Registration);
    EXPECT_EQ(Row<XParamSlider>("Registration").Value, before);
    EXPECT_FALSE(Form->Modified());
    Knob(21, 5);
    EXPECT_FALSE(Desk().Learning());
    ASSERT_NE(Desk().Map().Find(0, 21), nullptr);
    EXPECT_EQ(Desk().Map().Find(0, 21)->Byte, Registration);
    EXPECT_TRUE(SentSinceLast().empty());

    Knob(21, 100);
    EXPECT_EQ(Form->CurrentPatch().Registration(), 100);
    EXPECT_EQ(Row<XParamSlider>("Registration").Value, 100);
    EXPECT_TRUE(Form->Modified());
    Knob(22, 7);
    // Controller 21 leaves as 70, the number Registration has on the synthesizer, while the
    // unbound 22 goes out as it came.
    EXPECT_EQ(SentSinceLast(), (Messages{{0xB0, 70, 100}, {0xB0, 22, 7}}));
    EXPECT_EQ(Row<XParamSlider>("Registration").Knob().accessibleDescription(),
              QStringLiteral("controller 21 on channel 1"));

    // Kept for the next run.
    Start({"corvanel"});
    ASSERT_NE(Form->Controllers().Map().Find(0, 21), nullptr);
}

TEST_F(Controllers, AControllerOfAnotherRowMovesOnlyWhenTheUserSaysSo) {
    StartWithKeyboard();
    Learn("Registration", 21);
    // Used up in order: the first attempt on Tone is refused, the second accepted.
    Dialogs.YesNoAnswers = {false, true};
    Learn("Tone", 21);
    ASSERT_EQ(Dialogs.Questions.size(), 1);
    EXPECT_EQ(
        Dialogs.Questions[0],
        QStringLiteral("Controller 21 on channel 1 already moves Registration. Move it to Tone?"));
    EXPECT_EQ(Desk().Map().Find(0, 21)->Byte, Registration);
    Learn("Tone", 21);
    // 6 is Tone's offset. A controller moves one row, so Registration has lost its binding.
    EXPECT_EQ(Desk().Map().Find(0, 21)->Byte, 6);
    EXPECT_EQ(Desk().Map().ForByte(Registration), nullptr);

    // Another controller for a listed row, picked in the window.
    TControllersForm& window = Form->OpenControllers();
    window.Table().selectRow(0);
    QTest::mouseClick(&window.LearnSelectedButton(), Qt::LeftButton);
    Knob(40, 1);
    EXPECT_EQ(Desk().Map().Find(0, 40)->Byte, 6);
    // A row has one controller as well: learning 40 for Tone drops 21.
    EXPECT_EQ(Desk().Map().Find(0, 21), nullptr);
}

TEST_F(Controllers, EscapeEndsLearningWithoutAChange) {
    StartWithKeyboard();
    QTest::mouseClick(&Form->OpenControllers().LearnButton(), Qt::LeftButton);
    QTest::mouseClick(&Row<XParamSlider>("Registration").Knob(), Qt::LeftButton);
    QTest::keyClick(Form.get(), Qt::Key_Escape);
    EXPECT_FALSE(Desk().Learning());
    Knob(21, 64);
    EXPECT_TRUE(Desk().Map().Empty());
    // With learning ended and nothing bound, the knob passes through like any other.
    EXPECT_EQ(SentSinceLast(), (Messages{{0xB0, 21, 64}}));
}

TEST_F(Controllers, ASweepIsOneHistoryStep) {
    StartWithKeyboard();
    Learn("Registration", 21);
    for (const int value : {10, 20, 30, 40})
        Knob(21, value);
    // Ends the sweep at once instead of waiting for a pause, and the events are then run so that
    // the undo below starts from a finished step.
    Desk().EndGesture();
    QCoreApplication::processEvents();
    SentSinceLast();
    Form->Undo();
    // One undo goes from 40 straight back to 0, not to 30.
    EXPECT_EQ(Form->CurrentPatch().Registration(), 0);
    EXPECT_EQ(SentSinceLast(), (Messages{{0xB0, 70, 0}}));
}

// SplitKey sends no control change of its own, so it goes in edit-buffer dumps, spaced.
TEST_F(Controllers, ARowWithoutAControllerOfItsOwnGoesInSpacedDumps) {
    StartWithKeyboard();
    Learn("SplitKey", 21);
    Knob(21, 30);
    Knob(21, 31);
    // Three spacings leave time for a dump that was held back to go out, so the last one carries
    // the final value, 31.
    QTest::qWait(TControllerDesk::DumpSpacingMilliseconds * 3);
    const Messages sent = SentSinceLast();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent.back(), EditBufferDump(0));
    EXPECT_EQ(Form->CurrentPatch().Data[SplitKey], 31);
}

TEST_F(Controllers, AKnobLearnedOntoAMorphAxisMovesThePadWhileExploreIsOpen) {
    StartWithKeyboard();
    TExploreForm& explore = Form->OpenExplore();
    QTest::mouseClick(&Form->OpenControllers().LearnAcrossButton(), Qt::LeftButton);
    Knob(30, 1);
    ASSERT_NE(Desk().Map().Find(0, 30), nullptr);
    // A morph axis takes the place of a patch offset as the target.
    EXPECT_EQ(Desk().Map().Find(0, 30)->Byte, MorphAxisX);
    Knob(30, 90);
    EXPECT_EQ(explore.Pad().X(), 90);
    EXPECT_FALSE(Form->Modified());

    explore.close();
    SentSinceLast();
    Knob(30, 10);
    // The closed form is still there to be read. Its pad keeps 90, and the bound controller is
    // swallowed rather than passed on.
    EXPECT_EQ(explore.Pad().X(), 90);
    EXPECT_TRUE(SentSinceLast().empty());
}

} // namespace
