#include "interface/params/XParamCombo.h"

#include "BinderFixture.h"
#include "interface/LookSettings.h"
#include "interface/controls/XListBox.h"

#include <QTest>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

constexpr int ValueOffset = 1;

class ComboTest : public BinderFixture {
protected:
    std::unique_ptr<XParamCombo> MakeList(const QString& Items, XParamCombo** Shared = nullptr,
                                          bool Markup = true) {
        auto List = std::make_unique<XParamCombo>(&Container, "Octave", &Container, 4, 40, Items,
                                                  false, "", Shared, false, Markup);
        List->ValueType = ValueTypeByte;
        List->Offset = ValueOffset;
        List->Synthesizer = &Synthesizer;
        List->OnWrite = [this](XParamCombo& Binder) { Writes.push_back(Binder.Value); };
        return List;
    }

    void BindAt(XParamCombo& List, std::uint8_t Stored) {
        Record[ValueOffset] = Stored;
        List.Rebind(Record.data(), MultiPtr());
    }

    // Drops the list down from the combo and clicks the entry at Row.
    static void Choose(XParamCombo& List, int Row) {
        XCombo& Combo = List.ListControl();
        ClickAt(Combo, Qt::LeftButton, QPoint(4, 4));
        XListBox& Drop = *Combo.List;
        ASSERT_TRUE(Drop.isVisible());
        QTest::mouseClick(Drop.viewport(), Qt::LeftButton, {},
                          Drop.visualItemRect(Drop.item(Row)).center());
        ASSERT_FALSE(Drop.isVisible());
    }

    std::vector<std::int32_t> Writes;
};

TEST_F(ComboTest, StoredValueWithoutAnItemReadsAsTheFirst) {
    auto List = MakeList("Base\nBoth\n8va");
    const struct {
        std::uint8_t Stored;
        std::int32_t Value;
        const char* Shown;
    } Cases[] = {{2, 2, "8va"}, {5, 0, "Base"}, {1, 1, "Both"}};
    for (const auto& Case : Cases) {
        BindAt(*List, Case.Stored);
        EXPECT_EQ(List->Value, Case.Value) << int(Case.Stored);
        EXPECT_EQ(List->ListControl().Text, Case.Shown) << int(Case.Stored);
        EXPECT_EQ(Record[ValueOffset], Case.Stored) << "reading never writes";
    }
    EXPECT_TRUE(Writes.empty());
    EXPECT_FALSE(Multi().Modified);
}

TEST_F(ComboTest, IncomingValueWithoutAnItemIsStoredUnchanged) {
    auto List = MakeList("Base\nBoth\n8va");
    BindAt(*List, 1);
    List->ApplyControlChange(64);
    EXPECT_EQ(List->Value, 64);
    EXPECT_EQ(Record[ValueOffset], 64);
    EXPECT_EQ(Writes, std::vector<std::int32_t>{64});
    EXPECT_EQ(List->ListControl().Text, "Base");
    EXPECT_EQ(List->ListControl().ItemIndex, 0);
}

TEST_F(ComboTest, ChoicesAreUndoneInTurn) {
    auto List = MakeList("Base\nBoth\n8va");
    BindAt(*List, 0);
    Choose(*List, 1);
    Choose(*List, 2);
    EXPECT_EQ(Record[ValueOffset], 2);
    EXPECT_EQ(List->ListControl().Text, "8va");

    List->Undo();
    EXPECT_EQ(List->Value, 1);
    EXPECT_EQ(List->ListControl().Text, "Both");
    List->Undo();
    EXPECT_EQ(List->Value, 0);
    EXPECT_EQ(Record[ValueOffset], 0);
    Writes.clear();
    List->Undo();
    EXPECT_EQ(List->Value, 0);
    EXPECT_TRUE(Writes.empty());
}

TEST_F(ComboTest, ChoosingTheShownItemPushesNothingButMarksAndWrites) {
    auto List = MakeList("Base\nBoth\n8va");
    BindAt(*List, 1);
    Choose(*List, 1);
    EXPECT_TRUE(List->UndoList.Empty());
    EXPECT_TRUE(Multi().Modified);
    EXPECT_EQ(ModifiedReports, 1);
    EXPECT_EQ(Writes, std::vector<std::int32_t>{1});
}

TEST_F(ComboTest, RightPressResetsAndCtrlUndoes) {
    auto List = MakeList("Base\nBoth\n8va");
    List->ResetValue = 1;
    BindAt(*List, 1);
    Press(*List->CaptionLabel(), Qt::RightButton, QPoint(2, 2));
    EXPECT_TRUE(List->UndoList.Empty()) << "the value was already the reset value";
    EXPECT_TRUE(Multi().Modified);
    EXPECT_EQ(Writes, std::vector<std::int32_t>{1});

    BindAt(*List, 2);
    Press(List->ListControl(), Qt::RightButton, QPoint(2, 2));
    EXPECT_EQ(List->Value, 1);
    EXPECT_EQ(List->ListControl().Text, "Both");
    Press(List->ListControl(), Qt::RightButton, QPoint(2, 2), Qt::ControlModifier);
    EXPECT_EQ(List->Value, 2);
    EXPECT_EQ(Record[ValueOffset], 2);
}

TEST_F(ComboTest, DoubleClickOnTheCaptionUndoes) {
    auto List = MakeList("Base\nBoth\n8va");
    BindAt(*List, 0);
    Choose(*List, 2);
    QTest::mouseDClick(List->CaptionLabel(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(List->Value, 0);
}

TEST_F(ComboTest, EmptyItemTextGivesNoItems) {
    auto List = MakeList("");
    EXPECT_EQ(List->ListControl().ItemIndex, -1);
    EXPECT_EQ(List->ListControl().Text, "");
    BindAt(*List, 3);
    EXPECT_EQ(List->Value, 0);
    EXPECT_EQ(List->ListControl().Text, "");
}

TEST_F(ComboTest, SortedMarkupKeepsValuesWithTheirTexts) {
    const bool Kept = LookSettings.ComboSort;
    LookSettings.ComboSort = true;
    auto Sorted = MakeList("b\nA\nc");
    auto Unmarked = MakeList("b\nA\nc", nullptr, false);
    LookSettings.ComboSort = Kept;
    const QList<XComboItem>& Items = Sorted->ListControl().Items;
    ASSERT_EQ(Items.size(), 3);
    EXPECT_EQ(Items[0].Text, "A");
    EXPECT_EQ(Items[0].Value, 1);
    EXPECT_EQ(Items[1].Text, "b");
    EXPECT_EQ(Items[1].Value, 0);
    EXPECT_EQ(Items[2].Value, 2);
    EXPECT_EQ(Sorted->ListControl().List->item(0)->text(), "A");
    EXPECT_EQ(Unmarked->ListControl().Items[0].Text, "b") << "only marked-up lists are sorted";
}

TEST_F(ComboTest, BadlyMarkedItemsFailBeforeAnythingIsMade) {
    XParamCombo* Shared = nullptr;
    const qsizetype ControlsBefore = Container.children().size();
    EXPECT_THROW(MakeList("Off\nOn#x", &Shared), std::runtime_error);
    EXPECT_EQ(Shared, nullptr) << "a later list must not borrow from a binder that is gone";
    EXPECT_EQ(Container.children().size(), ControlsBefore)
        << "no control is left calling back into it";
}

TEST_F(ComboTest, SharedListLendsItemsAndDropDown) {
    XParamCombo* Shared = nullptr;
    auto First = MakeList("Off\nOn#5", &Shared);
    EXPECT_EQ(Shared, First.get());
    auto Second = MakeList("ignored", &Shared);
    EXPECT_EQ(Second->ListControl().List, First->ListControl().List);
    ASSERT_EQ(Second->ListControl().Items.size(), 2);
    EXPECT_EQ(Second->ListControl().Items[1].Value, 5);

    BindAt(*First, 0);
    Second->Rebind(Record.data() + 8, MultiPtr());
    Choose(*Second, 1);
    EXPECT_EQ(Record[8 + ValueOffset], 5);
    EXPECT_EQ(First->Value, 0);
    EXPECT_EQ(First->ListControl().Text, "Off");
}

} // namespace
