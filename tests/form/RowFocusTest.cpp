/*
 * Checks where the keyboard focus goes on a page when a knob is clicked or Tab is pressed. The
 * fixture shows the window, waits until it is active and only then focuses the first field, since
 * a widget has the focus only in an active window. LookSettings is shared by the whole program, so
 * it is saved before each test and put back afterwards.
 */
#include "interface/services/LookSettings.h"
#include "interface/form/TInterfaceForm.h"
#include "interface/controls/XEdit.h"
#include "interface/controls/XScrollBox.h"
#include "interface/controls/XSlider.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

// A page as the editor builds it: a row container with a knob and two numeric fields.
class RowFocusTest : public ::testing::Test {
protected:
    void SetUp() override {
        Saved = LookSettings;
        Form.SetHosted(false);
        Form.SetClientSize(400, 200);
        Form.SetPageBox(new XScrollBox(Form.PagesPanel()));
        Form.PageBox()->setGeometry(Form.PagesPanel()->rect());
        Knob = new XSlider(Form.PageBox(), 4, 4);
        First = new XEdit(Form.PageBox(), 4, 30);
        Second = new XEdit(Form.PageBox(), 4, 60);
        Form.show();
        Form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));
        First->setFocus();
    }
    void TearDown() override { LookSettings = Saved; }

    TLookSettings Saved;
    TInterfaceForm Form;
    XSlider* Knob = nullptr;
    XEdit* First = nullptr;
    XEdit* Second = nullptr;
};

TEST_F(RowFocusTest, ClickingAKnobMovesTheFocusToTheRowContainerOnlyWithShortcuts) {
    const QPoint onKnob(Knob->width() / 2, Knob->height() / 2);
    QTest::mouseClick(Knob, Qt::LeftButton, Qt::NoModifier, onKnob);
    EXPECT_TRUE(First->hasFocus());
    // The same click is repeated with only this flag changed, so the flag alone decides whether
    // the focus leaves the field.
    LookSettings.Shortcuts = true;
    QTest::mouseClick(Knob, Qt::LeftButton, Qt::NoModifier, onKnob);
    EXPECT_EQ(QApplication::focusWidget(), Form.PageBox());
}

TEST_F(RowFocusTest, TabInANumericFieldMovesToTheNextFieldAndShiftTabBack) {
    QTest::keyClick(First, Qt::Key_Tab);
    EXPECT_TRUE(Second->hasFocus());
    // Qt reports Shift+Tab as Key_Backtab.
    QTest::keyClick(Second, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(First->hasFocus());
}
