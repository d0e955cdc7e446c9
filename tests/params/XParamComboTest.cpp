/*
 * Drives a combo-box parameter from both ends: the byte in Record it is bound to and the control
 * the user clicks. A test builds a list, binds it to a byte, then chooses, resets or undoes with
 * mouse events or direct calls. It compares the list's Value, the stored byte, the shown text, the
 * Host flags and the Writes log separately, because they can differ on purpose. Binding comes
 * before any choice, since a choice lands in the bound byte.
 */
#include "interface/params/XParamCombo.h"

#include "BinderFixture.h"
#include "interface/controls/XListBox.h"
#include "interface/services/LookSettings.h"

#include <QTest>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

constexpr int ValueOffset = 1;

class ComboTest : public BinderFixture {
protected:
    // The model and the write hook are attached after construction, so Writes holds only what
    // happens from then on. The hook captures the fixture, so a list must not outlive its test.
    std::unique_ptr<XParamCombo> MakeList(const QString& items, XParamCombo** shared = nullptr,
                                          bool markup = true) {
        auto list = std::make_unique<XParamCombo>(&Container, "Octave", &Container, 4, 40, items,
                                                  false, "", shared, false, markup);
        list->Model = &Host;
        list->OnWrite = [this](XParamCombo& binder) { Writes.push_back(binder.Value); };
        return list;
    }

    void BindAt(XParamCombo& list, std::uint8_t stored) {
        Record[ValueOffset] = stored;
        // Rebind gets the array element, not the local value, so later choices show up in Record.
        list.Rebind(Record[ValueOffset]);
    }

    // Drops the list down from the combo and clicks the entry at Row.
    static void Choose(XParamCombo& list, int row) {
        XCombo& combo = list.ListControl();
        ClickAt(combo, Qt::LeftButton, QPoint(4, 4));
        XListBox& drop = *combo.DropList();
        // ASSERT_TRUE returns from this helper only, which is why the helper is void; the calling
        // test carries on after a failure here.
        ASSERT_TRUE(drop.isVisible());
        // Item views take mouse input on their viewport, and visualItemRect is in viewport
        // coordinates.
        QTest::mouseClick(drop.viewport(), Qt::LeftButton, {},
                          drop.visualItemRect(drop.item(row)).center());
        ASSERT_FALSE(drop.isVisible());
    }

    std::vector<std::int32_t> Writes;
};

TEST_F(ComboTest, StoredValueWithoutAnItemReadsAsTheFirst) {
    auto list = MakeList("Base\nBoth\n8va");
    const struct {
        std::uint8_t Stored;
        std::int32_t Value;
        const char* Shown;
    } cases[] = {{2, 2, "8va"}, {5, 0, "Base"}, {1, 1, "Both"}};
    // The items have the values 0 to 2, so a stored 5 reads as 0 and shows Base. It comes right
    // after 2, so keeping the previous 8va would be noticed.
    for (const auto& testCase : cases) {
        BindAt(*list, testCase.Stored);
        EXPECT_EQ(list->Value, testCase.Value) << int(testCase.Stored);
        EXPECT_EQ(list->ListControl().Text, testCase.Shown) << int(testCase.Stored);
        EXPECT_EQ(Record[ValueOffset], testCase.Stored) << "reading never writes";
    }
    EXPECT_TRUE(Writes.empty());
    EXPECT_FALSE(Host.Modified);
}

// Unlike a value met while binding, an incoming 64 is not turned into 0: Value and the byte both
// keep it, and only the display falls back to the first item.
TEST_F(ComboTest, IncomingValueWithoutAnItemIsStoredUnchanged) {
    auto list = MakeList("Base\nBoth\n8va");
    BindAt(*list, 1);
    list->ApplyControlChange(64);
    EXPECT_EQ(list->Value, 64);
    EXPECT_EQ(Record[ValueOffset], 64);
    EXPECT_EQ(Writes, std::vector<std::int32_t>{64});
    EXPECT_EQ(list->ListControl().Text, "Base");
    EXPECT_EQ(list->ListControl().ItemIndex, 0);
}

TEST_F(ComboTest, ChoicesAreUndoneInTurn) {
    auto list = MakeList("Base\nBoth\n8va");
    BindAt(*list, 0);
    Choose(*list, 1);
    Choose(*list, 2);
    EXPECT_EQ(Record[ValueOffset], 2);
    EXPECT_EQ(list->ListControl().Text, "8va");

    list->Undo();
    EXPECT_EQ(list->Value, 1);
    EXPECT_EQ(list->ListControl().Text, "Both");
    list->Undo();
    EXPECT_EQ(list->Value, 0);
    EXPECT_EQ(Record[ValueOffset], 0);
    // Two choices allow two undos. The log is emptied here so that the third undo, with nothing
    // left to take back, can be shown to write nothing.
    Writes.clear();
    list->Undo();
    EXPECT_EQ(list->Value, 0);
    EXPECT_TRUE(Writes.empty());
}

TEST_F(ComboTest, ChoosingTheShownItemPushesNothingButMarksAndWrites) {
    auto list = MakeList("Base\nBoth\n8va");
    BindAt(*list, 1);
    Choose(*list, 1);
    EXPECT_TRUE(list->UndoList.Empty());
    EXPECT_TRUE(Host.Modified);
    EXPECT_EQ(Host.Reports, 1);
    EXPECT_EQ(Writes, std::vector<std::int32_t>{1});
}

TEST_F(ComboTest, RightPressResetsAndCtrlUndoes) {
    auto list = MakeList("Base\nBoth\n8va");
    list->ResetValue = 1;
    BindAt(*list, 1);
    Press(*list->CaptionLabel(), Qt::RightButton, QPoint(2, 2));
    EXPECT_TRUE(list->UndoList.Empty()) << "the value was already the reset value";
    EXPECT_TRUE(Host.Modified);
    EXPECT_EQ(Writes, std::vector<std::int32_t>{1});

    // Binding to 2 makes the next reset a real change from 2 to 1, which gives the Ctrl press
    // something to undo.
    BindAt(*list, 2);
    Press(list->ListControl(), Qt::RightButton, QPoint(2, 2));
    EXPECT_EQ(list->Value, 1);
    EXPECT_EQ(list->ListControl().Text, "Both");
    Press(list->ListControl(), Qt::RightButton, QPoint(2, 2), Qt::ControlModifier);
    EXPECT_EQ(list->Value, 2);
    EXPECT_EQ(Record[ValueOffset], 2);
}

TEST_F(ComboTest, DoubleClickOnTheCaptionUndoes) {
    auto list = MakeList("Base\nBoth\n8va");
    BindAt(*list, 0);
    Choose(*list, 2);
    QTest::mouseDClick(list->CaptionLabel(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(list->Value, 0);
}

TEST_F(ComboTest, EmptyItemTextGivesNoItems) {
    auto list = MakeList("");
    EXPECT_EQ(list->ListControl().ItemIndex, -1);
    EXPECT_EQ(list->ListControl().Text, "");
    BindAt(*list, 3);
    EXPECT_EQ(list->Value, 0);
    EXPECT_EQ(list->ListControl().Text, "");
}

TEST_F(ComboTest, SortedMarkupKeepsValuesWithTheirTexts) {
    const bool kept = LookSettings.ComboSort;
    LookSettings.ComboSort = true;
    auto sorted = MakeList("b\nA\nc");
    auto unmarked = MakeList("b\nA\nc", nullptr, false);
    // Restored before the first ASSERT, which could leave the test early with the global changed.
    // Sorting must therefore have happened while the lists were built.
    LookSettings.ComboSort = kept;
    const QList<XComboItem>& items = sorted->ListControl().Items;
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].Text, "A");
    // An item's value is its position in the text before sorting: A was second, so it keeps 1
    // after moving to the front.
    EXPECT_EQ(items[0].Value, 1);
    EXPECT_EQ(items[1].Text, "b");
    EXPECT_EQ(items[1].Value, 0);
    EXPECT_EQ(items[2].Value, 2);
    EXPECT_EQ(sorted->ListControl().DropList()->item(0)->text(), "A");
    EXPECT_EQ(unmarked->ListControl().Items[0].Text, "b") << "only marked-up lists are sorted";
}

TEST_F(ComboTest, BadlyMarkedItemsFailBeforeAnythingIsMade) {
    XParamCombo* shared = nullptr;
    const qsizetype controlsBefore = Container.children().size();
    EXPECT_THROW(MakeList("Off\nOn#x", &shared), std::runtime_error);
    EXPECT_EQ(shared, nullptr) << "a later list must not borrow from a binder that is gone";
    EXPECT_EQ(Container.children().size(), controlsBefore)
        << "no control is left calling back into it";
}

TEST_F(ComboTest, SharedListLendsItemsAndDropDown) {
    XParamCombo* shared = nullptr;
    auto first = MakeList("Off\nOn#5", &shared);
    EXPECT_EQ(shared, first.get());
    auto second = MakeList("ignored", &shared);
    EXPECT_EQ(second->ListControl().DropList(), first->ListControl().DropList());
    ASSERT_EQ(second->ListControl().Items.size(), 2);
    EXPECT_EQ(second->ListControl().Items[1].Value, 5);

    BindAt(*first, 0);
    // The second list is bound eight bytes further on, so a choice made in the common drop-down
    // can be seen to reach only the list that opened it.
    second->Rebind(Record[8 + ValueOffset]);
    Choose(*second, 1);
    EXPECT_EQ(Record[8 + ValueOffset], 5);
    EXPECT_EQ(first->Value, 0);
    EXPECT_EQ(first->ListControl().Text, "Off");
}

} // namespace
