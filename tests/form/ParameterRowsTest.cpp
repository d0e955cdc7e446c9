#include "interface/form/TInterfaceForm.h"
#include "support/CountingModelHost.h"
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
        Model = std::make_unique<CountingModelHost>();
        PageBox = new QWidget(PagesPanel);
        PageBox->resize(640, 480);
        RecordBase = Record.data();
    }

    void RegisterParam(IParam* param, std::int32_t tag) override {
        Registered.push_back(param);
        Tags.push_back(tag);
    }

    std::array<std::uint8_t, 32> Record{};
    std::vector<IParam*> Registered;
    std::vector<std::int32_t> Tags;
};

TEST(ParameterRows, ControllerNumberFollowsTheOffset) {
    const struct {
        int Offset;
        std::int32_t Controller;
    } cases[] = {{-1, 4}, {0, 1}, {1, 1}, {4, 2}, {8, 3}, {12, 4}, {16, 1}};
    RowForm form;
    for (const auto& Case : cases) {
        void* field = Case.Offset < 0 ? nullptr : form.Record.data() + Case.Offset;
        XParamButton* Switch = form.AddByteSwitch(field, "s", 0, 0);
        XParamCombo* list =
            form.AddByteList(field, "l", "a\nb", false, "", 0, nullptr, false, true);
        XParamSlider* knob =
            form.AddByteKnob(field, "k", 0, 127, 1000000000, 1000000000, "", false);
        EXPECT_EQ(Switch->Offset, Case.Offset);
        EXPECT_EQ(list->Offset, Case.Offset);
        EXPECT_EQ(knob->Offset, Case.Offset);
        EXPECT_EQ(Switch->ControllerNumber, Case.Controller) << Case.Offset;
        EXPECT_EQ(list->ControllerNumber, Case.Controller) << Case.Offset;
        EXPECT_EQ(knob->ControllerNumber, Case.Controller) << Case.Offset;
    }
}

TEST(ParameterRows, EachBuilderMovesTheCursorByItsRow) {
    RowForm form;
    std::uint8_t* record = form.Record.data();
    form.RowLeft = 4;
    form.RowTop = 4;

    XSection* section = form.AddSection("Strings");
    EXPECT_EQ(section->Caption, " Strings");
    EXPECT_EQ(section->pos(), QPoint(4, 4));
    EXPECT_EQ(form.RowTop, 20);

    XParamButton* Default = form.AddSwitch(record + 4, "On", 0, 0);
    EXPECT_EQ(Default->size(), QSize(LookSettings.HalfColumnWidth, LookSettings.ButtonHeight));
    EXPECT_EQ(Default->ValueType, ValueTypeInt32);
    EXPECT_EQ(form.RowTop, 36);

    XParamButton* narrow = form.AddByteSwitch(record + 3, "On", 1, 20);
    EXPECT_EQ(narrow->size(), QSize(1, 20));
    EXPECT_EQ(narrow->ValueType, ValueTypeByte);
    EXPECT_EQ(form.RowTop, 56);

    XParamCombo* captioned =
        form.AddList(record + 8, "Mode", "a\nb", false, "", 0, nullptr, false, true);
    EXPECT_EQ(captioned->ValueType, ValueTypeInt32);
    EXPECT_EQ(captioned->GetTop(), 56);
    EXPECT_EQ(form.RowTop, 56 + 15 + 16);

    XParamCombo* bare =
        form.AddByteList(record + 1, "Octave", "a\nb", true, "", 200, nullptr, false, true);
    EXPECT_EQ(bare->ValueType, ValueTypeByte);
    EXPECT_EQ(bare->RowWidth, 200);
    EXPECT_EQ(bare->ListControl().width(), 200);
    EXPECT_EQ(bare->ListControl().y(), 87 + 2);
    EXPECT_EQ(form.RowTop, 87 + 2 + 16);

    XParamSlider* wide =
        form.AddKnob(record + 12, "Delay", 0, 1000, 1000000000, 1000000000, "", true);
    EXPECT_EQ(wide->ValueType, ValueTypeInt32);
    EXPECT_EQ(wide->NumericField().Kind, ValueTypeInt32);
    EXPECT_TRUE(wide->NumericField().Hexadecimal);
    EXPECT_EQ(wide->NumericField().Max, 1000);
    EXPECT_EQ(form.RowTop, 105 + 14 + 16 + 1);

    XParamSlider* byte = form.AddByteKnob(record + 2, "Tone", 0, 127, -10, 200, "", false);
    EXPECT_EQ(byte->ValueType, ValueTypeByte);
    EXPECT_EQ(byte->NumericField().Kind, ValueTypeByte);
    EXPECT_EQ(byte->NumericField().Min, -10);
    EXPECT_EQ(byte->Knob().OverflowMarks, XSlider::BelowRange | XSlider::AboveRange);
    EXPECT_EQ(form.RowTop, 136 + 31);

    XParamEdit* name = form.AddTextField("Patch Name", 306, 16, "");
    EXPECT_EQ(name->CaptionLabel().Caption, "Patch Name");
    EXPECT_EQ(form.RowTop, 167 + 14 + 2 + 14);
    EXPECT_EQ(form.RowBottom, form.RowTop);

    const std::vector<IParam*> expected{section, Default, narrow, captioned,
                                        bare,    wide,    byte,   name};
    EXPECT_EQ(form.Registered, expected);
    EXPECT_EQ(form.Tags, std::vector<std::int32_t>(expected.size(), 0));
    for (IModelHost* given : {Default->Model, captioned->Model, wide->Model, name->Model})
        EXPECT_EQ(given, form.Model.get());
}

TEST(ParameterRows, RowBottomNeverDecreases) {
    RowForm form;
    form.RowTop = 100;
    form.AddSection("First");
    EXPECT_EQ(form.RowBottom, 116);
    form.RowLeft += LookSettings.ColumnWidth + 4;
    form.RowTop = 4;
    form.AddSection("Second");
    EXPECT_EQ(form.RowTop, 20);
    EXPECT_EQ(form.RowBottom, 116);
}

} // namespace
