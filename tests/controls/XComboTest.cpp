/*
 * Checks the combo's painting, the placing of its drop-down list, and how a choice travels back
 * from the list. A press or F4 drops the list, moving in it only changes its current row, and
 * Enter, a mouse release or Choose commits that row to ItemIndex, Text and OnItemChosen. The list
 * is made at the first need and may be lent to other combos, so several tests check who owns it
 * and whom it serves at the moment.
 */
#include "interface/controls/XCombo.h"

#include "ControlTestSupport.h"
#include "interface/controls/XListBox.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Gives each entry ten times its index as value, so a reported 20 means row 2 and cannot be
// mistaken for the index. Items has to be complete before FillList and SelectValue use it.
void Fill(XCombo& combo, const QStringList& texts) {
    combo.Items.clear();
    for (int index = 0; index < texts.size(); ++index)
        combo.Items.append({texts[index], 10 * index});
    combo.FillList();
    combo.SelectValue(0);
}

TEST(XComboPaint, FramesButtonSquareAndText) {
    for (bool highlighted : {false, true}) {
        SCOPED_TRACE(highlighted);
        XCombo combo;
        combo.resize(151, 16);
        combo.Highlighted = highlighted;
        combo.Text = QStringLiteral("Ensemble");
        const QImage image = Render(combo);
        const QColor frame = Look(highlighted ? LookSettings.KnobColor : LookSettings.FrameColor);
        const QColor fill = Look(highlighted ? LookSettings.KnobColor : LookSettings.FontColor);
        // The button square is as wide as the combo is high: at 151 by 16 it covers x 135 to 150.
        // The text field ends at x 133, which leaves column 134 as the unpainted gap.
        const int square = 151 - 16;
        const int m = ScaledSize(4);
        EXPECT_EQ(image.pixelColor(0, 0), frame);
        EXPECT_EQ(image.pixelColor(square - 2, 15), frame) << "text field's right edge";
        EXPECT_EQ(image.pixelColor(square - 1, 8), Untouched) << "gap before the square";
        EXPECT_EQ(image.pixelColor(square, 0), frame);
        EXPECT_EQ(image.pixelColor(150, 15), frame);
        EXPECT_EQ(image.pixelColor(square + m, m), fill);
        EXPECT_EQ(image.pixelColor(150 - m, 15 - m), fill);
        // One pixel beyond the fill the parent shows through, so the square is a frame and an
        // inner block with a bare ring between them.
        EXPECT_EQ(image.pixelColor(150 - m + 1, 8), Untouched);
        EXPECT_EQ(image.pixelColor(4, 1), Look(LookSettings.WindowColor)) << "text cell";
        EXPECT_EQ(image.pixelColor(2, 8), Untouched) << "left of the text";
        EXPECT_TRUE(ContainsColor(image, QRect(4, 1, 100, 14), Look(LookSettings.ValueColor)));
    }
}

struct ComboPage : ::testing::Test {
    QWidget Page;
    // False gives the combo a list of its own; a combo built with true has none until it borrows
    // one.
    XCombo Combo{&Page, false, 10, 20};
    std::vector<std::int32_t> Chosen;

    ComboPage() {
        Page.resize(300, 200);
        Combo.OnItemChosen = [this](std::int32_t v) { Chosen.push_back(v); };
        EXPECT_TRUE(ShowActive(Page));
    }
    // DropList makes the list if it is not there yet, so a test about the list's absence has to
    // ask MadeList instead.
    XListBox& List() { return *Combo.DropList(); }
    void Open() { Press(Combo, Qt::LeftButton, QPoint(5, 5)); }
};

TEST_F(ComboPage, DropDownPlacesTheListUnderMovedUpOrFillingTheParent) {
    struct Case {
        const char* Name;
        int ComboTop;
        int Rows;
        int ExpectedTop; // -1: bottom meets the parent's bottom
        bool Fills;
    };
    // The combo is 16 high, so a list under a top of 20 starts at 36. With a top of 170 it would
    // start at 186, where 14 pixels are left of the page's 200, so it moves up until the bottoms
    // meet. Sixty rows need more than the page has and take all of it.
    const Case cases[] = {
        {"under the combo", 20, 3, 36, false},
        {"moved up", 170, 3, -1, false},
        {"empty list", 20, 0, 36, false},
        {"filling the parent", 20, 60, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        QStringList texts;
        for (int row = 0; row < c.Rows; ++row)
            texts << QString::number(row);
        Fill(Combo, texts);
        Combo.move(10, c.ComboTop);
        // A press on a combo whose list is open closes it, so the list of the previous case must
        // be gone first.
        List().hide();
        Open();
        ASSERT_TRUE(List().isVisible());
        EXPECT_EQ(List().parentWidget(), &Page);
        EXPECT_EQ(List().x(), 10);
        // The 4 pixels come on top of the rows, so an empty list is still 4 high and visible.
        const int needed = c.Rows * List().LineHeight() + 4;
        const int height = c.Fills ? 200 : needed;
        EXPECT_EQ(List().height(), height);
        EXPECT_EQ(List().y(), c.ExpectedTop < 0 ? 200 - height : c.ExpectedTop);
        EXPECT_TRUE(List().hasFocus());
    }
}

// Building a page makes no list; the first drop-down makes it with the combo's entries, at the
// width set for it and after the combo in the Tab order, as if it had been made with the combo.
TEST_F(ComboPage, TheFirstDropDownMakesTheListAsIfMadeWithTheCombo) {
    // Made before the list, so by order of creation Tab would reach it ahead of the list; the last
    // checks prove that the list was put between the two combos. It needs its own show because
    // Page is already visible.
    XCombo next(&Page, false, 10, 60);
    next.show();
    Fill(Combo, {"Base", "Both", "8va"});
    // Set while no list exists, so the combo has to keep the width until it makes one.
    Combo.SetListWidth(200);
    EXPECT_TRUE(Combo.HasList());
    EXPECT_EQ(Combo.MadeList(), nullptr);
    EXPECT_TRUE(Page.findChildren<XListBox*>().isEmpty());

    Combo.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&Combo, Qt::Key_F4);
    XListBox* list = Combo.MadeList();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(2)->text(), "8va");
    EXPECT_EQ(list->width(), 200);
    QTest::keyClick(list, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &next) << "Tab goes on from the combo's row";
    EXPECT_FALSE(list->isVisible());
}

TEST_F(ComboPage, SecondPressClosesWithoutAChoice) {
    Fill(Combo, {"Base", "Both", "8va"});
    Open();
    // Moves the row without committing it, so a close that wrongly chose would report 20.
    List().setCurrentRow(2);
    Open();
    EXPECT_FALSE(List().isVisible());
    EXPECT_TRUE(Chosen.empty());
    EXPECT_EQ(Combo.ItemIndex, 0);
}

TEST_F(ComboPage, EnterAndMouseReleaseChooseEscapeCloses) {
    Fill(Combo, {"Base", "Both", "8va"});
    Open();
    EXPECT_EQ(List().currentRow(), 0);
    QTest::keyClick(&List(), Qt::Key_Down);
    EXPECT_TRUE(Chosen.empty()) << "moving the selection does not commit";
    QTest::keyClick(&List(), Qt::Key_Return);
    EXPECT_FALSE(List().isVisible());
    EXPECT_EQ(Chosen, std::vector<std::int32_t>{10});
    EXPECT_EQ(Combo.ItemIndex, 1);
    EXPECT_EQ(Combo.Text, "Both");

    Open();
    QTest::keyClick(&List(), Qt::Key_Down);
    // Down had moved from row 1 to row 2; Escape drops that move, and Chosen keeps its single
    // entry.
    QTest::keyClick(&List(), Qt::Key_Escape);
    EXPECT_FALSE(List().isVisible());
    EXPECT_EQ(Chosen.size(), 1u);

    Open();
    const QRect third = List().visualItemRect(List().item(2));
    // Item views receive their mouse events on the viewport, in whose coordinates visualItemRect
    // answers.
    QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, third.center());
    EXPECT_FALSE(List().isVisible());
    EXPECT_EQ(Chosen.back(), 20);
    EXPECT_EQ(Combo.Text, "8va");
}

TEST_F(ComboPage, EmptyListChoosesNothing) {
    Fill(Combo, {});
    Open();
    List().Choose();
    EXPECT_TRUE(Chosen.empty());
    EXPECT_FALSE(List().isVisible());
}

TEST_F(ComboPage, CtrlWheelStepsTheSelectionAndStopsAtBothEnds) {
    Fill(Combo, {"Base", "Both", "8va"});
    Open();
    // A positive delta goes up. From row 0 the first step has nowhere to go, two steps down reach
    // row 2, the next stays there, and the last returns to row 1.
    const struct {
        int Delta;
        int Expected;
    } steps[] = {{120, 0}, {-120, 1}, {-120, 2}, {-120, 2}, {120, 1}};
    for (const auto& step : steps) {
        Wheel(*List().viewport(), step.Delta, Qt::ControlModifier);
        EXPECT_EQ(List().currentRow(), step.Expected);
    }
    EXPECT_TRUE(Chosen.empty());
    EXPECT_TRUE(List().isVisible());
}

TEST_F(ComboPage, ASharedListWorksForTheComboThatDroppedItLast) {
    Fill(Combo, {"Base", "Both", "8va"});
    XCombo second(&Page, true, 10, 100);
    second.BorrowList(Combo);
    // With the same entries in both combos, row 2 means 20 for either, and only the callbacks tell
    // which one was served.
    second.Items = Combo.Items;
    std::vector<std::int32_t> secondChosen;
    second.OnItemChosen = [&](std::int32_t v) { secondChosen.push_back(v); };
    Press(second, Qt::LeftButton, QPoint(5, 5));
    EXPECT_EQ(List().y(), 116);
    List().setCurrentRow(2);
    List().Choose();
    EXPECT_EQ(second.Text, "8va");
    EXPECT_EQ(secondChosen, std::vector<std::int32_t>{20});
    EXPECT_EQ(Combo.Text, "Base");
    EXPECT_TRUE(Chosen.empty());
}

TEST_F(ComboPage, AComboWithoutAListIgnoresAPress) {
    XCombo listless(&Page, true, 10, 100);
    int presses = 0;
    listless.OnMouseDown = [&](Qt::MouseButton, Qt::KeyboardModifiers, int, int) { ++presses; };
    Press(listless, Qt::LeftButton, QPoint(5, 5));
    Press(listless, Qt::RightButton, QPoint(5, 5));
    EXPECT_EQ(presses, 1);
    EXPECT_FALSE(List().isVisible());

    // Held by pointer so that it can be destroyed before the combo that borrows from it.
    auto lender = std::make_unique<XCombo>(&Page, false, 10, 140);
    XCombo borrower(&Page, true, 10, 170);
    borrower.BorrowList(*lender);
    lender.reset();
    EXPECT_FALSE(borrower.HasList()) << "the borrowed list went with its creator";
    EXPECT_EQ(borrower.DropList(), nullptr);
    // Nothing is expected but a return: the press must not reach for the destroyed list.
    Press(borrower, Qt::LeftButton, QPoint(5, 5));
}

TEST(XComboTest, ValueWithoutAnEntryShowsNoTextAndTheFirstEntryNext) {
    XCombo combo;
    // Two entries share the value 1, and selecting it has to find the earlier one, index 1.
    combo.Items = {{"Off", 0}, {"On", 1}, {"Again", 1}};
    combo.SelectValue(1);
    EXPECT_EQ(combo.ItemIndex, 1);
    EXPECT_EQ(combo.Text, "On");
    // No entry has 7: the index falls back to 0 while the text stays empty, which tells this state
    // from a real choice of "Off".
    combo.SelectValue(7);
    EXPECT_EQ(combo.ItemIndex, 0);
    EXPECT_EQ(combo.Text, "");
}

} // namespace
