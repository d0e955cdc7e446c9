/*
 * Compares pixels to find out when a control shows its focus mark: after the focus moved by key,
 * but not after a click or when the program set it. MarkWindow puts a button with the focus above
 * the control under test, and each test then sends Tab or clicks and reads the mark's pixel again.
 * The window has to be active and the last input a mouse press before the first reading, or the
 * starting state would depend on the tests run before.
 */
#include "ControlTestSupport.h"
#include "interface/controls/XButton.h"
#include "interface/controls/XCombo.h"
#include "interface/controls/XEdit.h"

#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct MarkCase {
    const char* Kind;
    // The parent passed in owns the new widget, so nobody else deletes it.
    std::function<QWidget*(QWidget* parent)> Make;
    // A pixel of the mark, in the control's own coordinates.
    QPoint MarkPixel;
};

// A window of two controls: a button that holds the focus first, and the control under test.
class MarkWindow {
public:
    explicit MarkWindow(const MarkCase& tested) {
        Window.resize(300, 60);
        First = new XButton(&Window, 4, 4);
        First->Caption = QStringLiteral("First");
        First->resize(60, 16);
        Control = tested.Make(&Window);
        Control->move(4, 30);
        Window.show();
        Window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&Window));
        // Earlier tests pressed keys; a mouse user's last input is a press.
        QTest::mouseClick(&Window, Qt::LeftButton, {}, QPoint(250, 50));
        // Stands for focus given by the program, which must show no mark.
        First->setFocus(Qt::OtherFocusReason);
    }

    QColor MarkPixel(const MarkCase& tested) {
        // Grabs the whole window, so the pixel is what a user would see there, parent's background
        // included. With the control at (4, 30), a mark pixel of (1, 1) is read at (5, 31).
        return Window.grab().toImage().pixelColor(Control->pos() + tested.MarkPixel);
    }

    // Owns both controls below, which are plain pointers into its children.
    QWidget Window;
    XButton* First = nullptr;
    QWidget* Control = nullptr;
};

const MarkCase Cases[] = {
    {"button",
     [](QWidget* parent) {
         auto* button = new XButton(parent);
         button->resize(60, 16);
         button->OnClick = [] {};
         return button;
     },
     QPoint(1, 1)},
    {"list", [](QWidget* parent) { return new XCombo(parent, false); }, QPoint(1, 1)},
    {"number field", [](QWidget* parent) { return new XEdit(parent); }, QPoint(0, 0)},
};

} // namespace

TEST(FocusMark, TabShowsItInTheLooksColourAndAClickHidesItAgain) {
    for (const MarkCase& tested : Cases) {
        MarkWindow rig(tested);
        const QColor unmarked = rig.MarkPixel(tested);
        // If the unmarked pixel already had the mark's colour, the check after Tab would pass
        // without a mark.
        ASSERT_NE(unmarked, Look(LookSettings.ValueColor)) << tested.Kind;
        EXPECT_FALSE(ContainsColor(rig.First->grab().toImage(), QRect(1, 1, 1, 1),
                                   Look(LookSettings.ValueColor)))
            << tested.Kind << ": focus set by the program before any key shows no mark";

        QTest::keyClick(&rig.Window, Qt::Key_Tab);
        ASSERT_TRUE(rig.Control->hasFocus()) << tested.Kind;
        EXPECT_EQ(rig.MarkPixel(tested), Look(LookSettings.ValueColor)) << tested.Kind;

        QTest::mouseClick(rig.Control, Qt::LeftButton, {}, QPoint(8, 4));
        EXPECT_EQ(rig.MarkPixel(tested), unmarked) << tested.Kind << ": a click hides the mark";
    }
}

TEST(FocusMark, ShiftTabMarksThePreviousControlAndAClickedFieldShowsNone) {
    // Cases[2] is the number field, whose mark is read at its corner (0, 0).
    MarkWindow rig(Cases[2]);
    const QImage before = rig.First->grab().toImage();
    QTest::keyClick(&rig.Window, Qt::Key_Tab);
    QTest::keyClick(&rig.Window, Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_TRUE(rig.First->hasFocus());
    EXPECT_EQ(rig.First->grab().toImage().pixelColor(1, 1), Look(LookSettings.ValueColor));

    QTest::mouseClick(rig.Control, Qt::LeftButton, {}, QPoint(8, 4));
    ASSERT_TRUE(rig.Control->hasFocus()) << "a click focuses the field";
    EXPECT_EQ(rig.MarkPixel(Cases[2]), Look(LookSettings.WindowColor));
    // Comparing the full image also catches traces of the mark outside the one pixel checked
    // above.
    EXPECT_EQ(rig.First->grab().toImage(), before) << "the button is as it was before any key";
}
