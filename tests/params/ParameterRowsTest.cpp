/*
 * Checks the builder methods with which a window puts parameter rows on a page. Each call places a
 * row at RowLeft and RowTop, binds it to a field of the record, hands it to RegisterParam and
 * moves RowTop down by the height of the row. RowForm stands in for a real window: it supplies the
 * record, the page and the synthesizer, and keeps what was registered in call order.
 */
#include "editor/model/XSynthesizer.h"
#include "interface/TInterfaceForm.h"
#include "interface/controls/XSection.h"
#include "interface/params/XParamButton.h"
#include "interface/params/XParamCombo.h"
#include "interface/params/XParamEdit.h"
#include "interface/params/XParamSlider.h"

#include <array>
#include <gtest/gtest.h>
#include <vector>

namespace {

// A window over a small record that remembers what its builders registered.
class RowForm : public TInterfaceForm {
public:
    RowForm() {
        Synthesizer = std::make_unique<XSynthesizer>();
        PageBox = new QWidget(PagesPanel);
        PageBox->resize(640, 480);
        // Offsets are counted from this address, so a field at Record.data() + 8 gets the offset
        // 8.
        RecordBase = Record.data();
    }

    void RegisterParam(IParam* Param, std::int32_t Tag) override {
        Registered.push_back(Param);
        Tags.push_back(Tag);
    }

    std::array<std::uint8_t, 32> Record{};
    std::vector<IParam*> Registered;
    std::vector<std::int32_t> Tags;
};

// The expected numbers follow offset / 4 modulo 4, plus 1: 12 gives 3 + 1 = 4, and 16 starts again
// at 1. A row without a field has the offset -1 and the controller 4. The switch, the list and the
// knob have to agree on both.
TEST(ParameterRows, ControllerNumberFollowsTheOffset) {
    const struct {
        int Offset;
        std::int32_t Controller;
    } Cases[] = {{-1, 4}, {0, 1}, {1, 1}, {4, 2}, {8, 3}, {12, 4}, {16, 1}};
    RowForm Form;
    for (const auto& Case : Cases) {
        void* Field = Case.Offset < 0 ? nullptr : Form.Record.data() + Case.Offset;
        XParamButton* Switch = Form.AddByteSwitch(Field, "s", 0, 0);
        XParamCombo* List =
            Form.AddByteList(Field, "l", "a\nb", false, "", 0, nullptr, false, true);
        XParamSlider* Knob =
            Form.AddByteKnob(Field, "k", 0, 127, 1000000000, 1000000000, "", false);
        EXPECT_EQ(Switch->Offset, Case.Offset);
        EXPECT_EQ(List->Offset, Case.Offset);
        EXPECT_EQ(Knob->Offset, Case.Offset);
        EXPECT_EQ(Switch->ControllerNumber, Case.Controller) << Case.Offset;
        EXPECT_EQ(List->ControllerNumber, Case.Controller) << Case.Offset;
        EXPECT_EQ(Knob->ControllerNumber, Case.Controller) << Case.Offset;
    }
}

// The cursor is shared by the builders, so each expected top builds on the rows before it; a
// changed row height shifts every later number in this test.
TEST(ParameterRows, EachBuilderMovesTheCursorByItsRow) {
    RowForm Form;
    std::uint8_t* Record = Form.Record.data();
    Form.RowLeft = 4;
    Form.RowTop = 4;

    XSection* Section = Form.AddSection("Strings");
    EXPECT_EQ(Section->Caption, " Strings");
    EXPECT_EQ(Section->pos(), QPoint(4, 4));
    EXPECT_EQ(Form.RowTop, 20);

    // A width and height of 0 select the default size, while the next switch gets exactly the 1 by
    // 20 it asks for and moves the cursor by 20.
    XParamButton* Default = Form.AddSwitch(Record + 4, "On", 0, 0);
    EXPECT_EQ(Default->size(), QSize(LookSettings.HalfColumnWidth, LookSettings.ButtonHeight));
    EXPECT_EQ(Default->ValueType, ValueTypeInt32);
    EXPECT_EQ(Form.RowTop, 36);

    XParamButton* Narrow = Form.AddByteSwitch(Record + 3, "On", 1, 20);
    EXPECT_EQ(Narrow->size(), QSize(1, 20));
    EXPECT_EQ(Narrow->ValueType, ValueTypeByte);
    EXPECT_EQ(Form.RowTop, 56);

    XParamCombo* Captioned =
        Form.AddList(Record + 8, "Mode", "a\nb", false, "", 0, nullptr, false, true);
    EXPECT_EQ(Captioned->ValueType, ValueTypeInt32);
    EXPECT_EQ(Captioned->GetTop(), 56);
    EXPECT_EQ(Form.RowTop, 56 + 15 + 16);

    // This row leaves only 2 above its control instead of the 15 of the row before, so it ends at
    // 87 + 2 + 16 = 105.
    XParamCombo* Bare =
        Form.AddByteList(Record + 1, "Octave", "a\nb", true, "", 200, nullptr, false, true);
    EXPECT_EQ(Bare->ValueType, ValueTypeByte);
    EXPECT_EQ(Bare->RowWidth, 200);
    EXPECT_EQ(Bare->ListControl().width(), 200);
    EXPECT_EQ(Bare->ListControl().y(), 87 + 2);
    EXPECT_EQ(Form.RowTop, 87 + 2 + 16);

    // With 1000000000 for both limits the number field keeps the knob's own upper end, 1000.
    XParamSlider* Wide =
        Form.AddKnob(Record + 12, "Delay", 0, 1000, 1000000000, 1000000000, "", true);
    EXPECT_EQ(Wide->ValueType, ValueTypeInt32);
    EXPECT_EQ(Wide->NumericField().Kind, ValueTypeInt32);
    EXPECT_TRUE(Wide->NumericField().Hexadecimal);
    EXPECT_EQ(Wide->NumericField().Max, 1000);
    EXPECT_EQ(Form.RowTop, 105 + 14 + 16 + 1);

    // The field may go from -10 to 200 while the knob covers 0 to 127, so values can lie past
    // either end and both overflow marks are set.
    XParamSlider* Byte = Form.AddByteKnob(Record + 2, "Tone", 0, 127, -10, 200, "", false);
    EXPECT_EQ(Byte->ValueType, ValueTypeByte);
    EXPECT_EQ(Byte->NumericField().Kind, ValueTypeByte);
    EXPECT_EQ(Byte->NumericField().Min, -10);
    EXPECT_EQ(Byte->Knob().OverflowMarks, XSlider::BelowRange | XSlider::AboveRange);
    EXPECT_EQ(Form.RowTop, 136 + 31);

    XParamEdit* Name = Form.AddTextField("Patch Name", 306, 16, "");
    EXPECT_EQ(Name->CaptionLabel().Caption, "Patch Name");
    EXPECT_EQ(Form.RowTop, 167 + 14 + 2 + 14);
    EXPECT_EQ(Form.RowBottom, Form.RowTop);

    // Registration follows the order of the calls, and the section counts as a row too.
    const std::vector<IParam*> Expected{Section, Default, Narrow, Captioned,
                                        Bare,    Wide,    Byte,   Name};
    EXPECT_EQ(Form.Registered, Expected);
    EXPECT_EQ(Form.Tags, std::vector<std::int32_t>(Expected.size(), 0));
    for (XSynthesizer* Given :
         {Default->Synthesizer, Captioned->Synthesizer, Wide->Synthesizer, Name->Synthesizer})
        EXPECT_EQ(Given, Form.Synthesizer.get());
}

// The first section ends at 100 + 16 = 116. The second starts a new column at 4 and ends at 20,
// yet RowBottom stays at 116, the lowest point reached by either column.
TEST(ParameterRows, RowBottomNeverDecreases) {
    RowForm Form;
    Form.RowTop = 100;
    Form.AddSection("First");
    EXPECT_EQ(Form.RowBottom, 116);
    Form.RowLeft += LookSettings.ColumnWidth + 4;
    Form.RowTop = 4;
    Form.AddSection("Second");
    EXPECT_EQ(Form.RowTop, 20);
    EXPECT_EQ(Form.RowBottom, 116);
}

} // namespace
