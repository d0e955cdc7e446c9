/*
 * Checks how the row builders of TInterfaceForm bind the fields of a record and stack their rows.
 * Compile-time checks fix which argument types a builder accepts; the tests then bind bytes and
 * 32-bit words of a TRecord and read back offset, controller number, value type and row cursor.
 * RowForm supplies the window: it holds the record, a model host and a page box, and logs what the
 * builders register. The record base has to be set before a field is bound, because offsets are
 * measured from it.
 */
#include "interface/controls/XSection.h"
#include "interface/form/TInterfaceForm.h"
#include "interface/params/XParamButton.h"
#include "interface/params/XParamCombo.h"
#include "interface/params/XParamEdit.h"
#include "interface/params/XParamSlider.h"
#include "support/CountingModelHost.h"

#include <array>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace {

// Bytes, then 32-bit values from position 32 on.
struct TRecord {
    // The array starts the record, so the index of a byte is also its offset.
    std::array<std::uint8_t, 32> Bytes{};
    // 32 is a multiple of four, so no padding comes before this array and Words[i] lies at 32 + 4
    // * i; the record ends at 48.
    std::array<std::int32_t, 4> Words{};
};

// A window over a small record that remembers what its builders registered.
class RowForm : public TInterfaceForm {
public:
    // The page box has to exist before it is resized. The record base is a view of the member
    // Record, not a copy, so it stays valid just as long as this window.
    RowForm() {
        SetModel(std::make_unique<CountingModelHost>());
        SetPageBox(new QWidget(PagesPanel()));
        PageBox()->resize(640, 480);
        SetRecordBase(std::as_bytes(std::span(&Record, 1)));
    }

    // Nothing is passed on to the base class. Both vectors grow together, so Tags[i] belongs to
    // Registered[i].
    void RegisterParam(IParam* param, std::int32_t tag) override {
        Registered.push_back(param);
        Tags.push_back(tag);
    }

    TRecord Record;
    std::vector<IParam*> Registered;
    std::vector<std::int32_t> Tags;
};

// The size of a bound value comes from its field: a plain builder takes a 32-bit field, a Byte
// builder a byte, both take nullptr, and a field of the other width or an address does not
// compile.
template <typename Field>
concept SwitchTakes = requires(TInterfaceForm& form, Field&& field) {
    // The cast keeps the value category: Field = int32_t& arrives as an lvalue, a plain int32_t as
    // an rvalue. Without it a named parameter would always be an lvalue and temporaries could not
    // be told from fields.
    form.AddSwitch(static_cast<Field&&>(field), QString(), 0, 0);
};
template <typename Field>
concept ByteSwitchTakes = requires(TInterfaceForm& form, Field&& field) {
    form.AddByteSwitch(static_cast<Field&&>(field), QString(), 0, 0);
};
template <typename Field>
concept ListTakes = requires(TInterfaceForm& form, Field&& field) {
    form.AddList(static_cast<Field&&>(field), QString(), QString(), false, QString(), 0, nullptr,
                 false, true);
};
template <typename Field>
concept ByteListTakes = requires(TInterfaceForm& form, Field&& field) {
    form.AddByteList(static_cast<Field&&>(field), QString(), QString(), false, QString(), 0,
                     nullptr, false, true);
};
template <typename Field>
concept KnobTakes = requires(TInterfaceForm& form, Field&& field) {
    form.AddKnob(static_cast<Field&&>(field), QString(), 0, 127, 0, 127, QString(), false);
};
template <typename Field>
concept ByteKnobTakes = requires(TInterfaceForm& form, Field&& field) {
    form.AddByteKnob(static_cast<Field&&>(field), QString(), 0, 127, 0, 127, QString(), false);
};

static_assert(SwitchTakes<std::int32_t&> && ListTakes<std::int32_t&> && KnobTakes<std::int32_t&>);
static_assert(ByteSwitchTakes<std::uint8_t&> && ByteListTakes<std::uint8_t&> &&
              ByteKnobTakes<std::uint8_t&>);
// A null argument builds a row without a field; the offset test below expects -1 for it.
static_assert(SwitchTakes<std::nullptr_t> && ByteSwitchTakes<std::nullptr_t> &&
              ListTakes<std::nullptr_t> && ByteListTakes<std::nullptr_t> &&
              KnobTakes<std::nullptr_t> && ByteKnobTakes<std::nullptr_t>);
// A byte given where a 32-bit value is expected, and the other way round.
static_assert(!SwitchTakes<std::uint8_t&>);
static_assert(!ListTakes<std::uint8_t&>);
static_assert(!KnobTakes<std::uint8_t&>);
static_assert(!ByteSwitchTakes<std::int32_t&>);
static_assert(!ByteListTakes<std::int32_t&>);
static_assert(!ByteKnobTakes<std::int32_t&>);
// Addresses, read-only fields, temporaries and other widths.
static_assert(!KnobTakes<void*> && !ByteKnobTakes<void*>);
static_assert(!KnobTakes<std::int32_t*> && !ByteKnobTakes<std::uint8_t*>);
// The width fits here, yet a const field must be refused.
static_assert(!KnobTakes<const std::int32_t&> && !ByteKnobTakes<const std::uint8_t&>);
// A type without & stands for a temporary, which would be gone after the call.
static_assert(!KnobTakes<std::int32_t> && !ByteKnobTakes<std::uint8_t>);
static_assert(!KnobTakes<std::int16_t&> && !ByteKnobTakes<std::int16_t&>);
// Equal size is not enough: uint32_t is as wide as int32_t and char as wide as uint8_t, and both
// are refused.
static_assert(!KnobTakes<std::uint32_t&> && !ByteKnobTakes<char&>);

// The controller number follows from bits 2 and 3 of the offset: ((offset & 15) >> 2) + 1. Offset
// 8 gives 3, and 16 starts again at 1. The unbound -1 has all bits set, so it gives (15 >> 2) + 1
// = 4.
TEST(ParameterRows, ControllerNumberFollowsTheOffset) {
    const struct {
        int Offset;
        std::int32_t Controller;
    } cases[] = {{-1, 4}, {0, 1}, {1, 1}, {4, 2}, {8, 3}, {12, 4}, {16, 1}};
    RowForm form;
    for (const auto& testCase : cases) {
        // Stays null for the case -1, so that all three builders also run without a field.
        XValueRef<std::uint8_t> field = nullptr;
        if (testCase.Offset >= 0)
            field = form.Record.Bytes[testCase.Offset];
        XParamButton* onOff = form.AddByteSwitch(field, "s", 0, 0);
        XParamCombo* list =
            form.AddByteList(field, "l", "a\nb", false, "", 0, nullptr, false, true);
        XParamSlider* knob =
            form.AddByteKnob(field, "k", 0, 127, 1000000000, 1000000000, "", false);
        EXPECT_EQ(onOff->Offset, testCase.Offset);
        EXPECT_EQ(list->Offset, testCase.Offset);
        EXPECT_EQ(knob->Offset, testCase.Offset);
        EXPECT_EQ(onOff->ControllerNumber, testCase.Controller) << testCase.Offset;
        EXPECT_EQ(list->ControllerNumber, testCase.Controller) << testCase.Offset;
        EXPECT_EQ(knob->ControllerNumber, testCase.Controller) << testCase.Offset;
    }
    for (std::int32_t& word : form.Record.Words) {
        // The pointer difference counts elements, not bytes, hence the factor 4: Words[2] gives 32
        // + 8 = 40.
        const std::int32_t offset = 32 + 4 * std::int32_t(&word - form.Record.Words.data());
        // For offset 40: 40 & 15 = 8, 8 >> 2 = 2, plus 1 is controller 3. The four words give 1 to
        // 4.
        const std::int32_t controller = ((offset & 15) >> 2) + 1;
        XParamButton* onOff = form.AddSwitch(word, "s", 0, 0);
        XParamCombo* list = form.AddList(word, "l", "a\nb", false, "", 0, nullptr, false, true);
        XParamSlider* knob = form.AddKnob(word, "k", 0, 127, 1000000000, 1000000000, "", false);
        for (const std::int32_t measured : {onOff->Offset, list->Offset, knob->Offset})
            EXPECT_EQ(measured, offset);
        for (const std::int32_t number :
             {onOff->ControllerNumber, list->ControllerNumber, knob->ControllerNumber})
            EXPECT_EQ(number, controller) << offset;
    }
}

// A field the record does not wholly hold has no byte position in it: the builder refuses it
// before it makes a row.
TEST(ParameterRows, AFieldOutsideTheRecordIsRefused) {
    RowForm form;
    // Kept because SetRecordBase replaces the span below; the shorter records are cut from this
    // one.
    const std::span<const std::byte> whole = form.RecordBase();
    // A local variable has the right type but lies outside the 48 bytes of the record, so only a
    // check at run time can refuse it.
    std::uint8_t elsewhere = 0;
    EXPECT_THROW(form.AddByteList(elsewhere, "l", "a", false, "", 0, nullptr, false, true),
                 std::logic_error);
    // Words[0] takes bytes 32 to 35. The first span ends just before it, the second holds two of
    // its four bytes, and the last holds nothing.
    const struct {
        const char* What;
        std::span<const std::byte> Record;
    } cases[] = {{"bytes only", whole.first(32)},
                 {"half of the first 32-bit value", whole.first(34)},
                 {"no record", {}}};
    for (const auto& testCase : cases) {
        form.SetRecordBase(testCase.Record);
        EXPECT_THROW(form.AddKnob(form.Record.Words[0], "k", 0, 127, 0, 127, "", false),
                     std::logic_error)
            << testCase.What;
        EXPECT_THROW(form.AddSwitch(form.Record.Words[0], "s", 0, 0), std::logic_error)
            << testCase.What;
    }
    // A throw after registration would leave a row behind, so the log must still be empty after
    // all the refusals.
    EXPECT_TRUE(form.Registered.empty());
    // 36 = 32 + 4 is the shortest record that holds Words[0] wholly, so a field that ends exactly
    // at the record's end is accepted.
    form.SetRecordBase(whole.first(36));
    EXPECT_EQ(form.AddKnob(form.Record.Words[0], "k", 0, 127, 0, 127, "", false)->Offset, 32);
}

// The expected tops form a running sum, so a changed row height shifts each later number: 4, 20,
// 36, 56, 87, 105, 136, 167 and finally 197.
TEST(ParameterRows, EachBuilderMovesTheCursorByItsRow) {
    RowForm form;
    TRecord& record = form.Record;
    form.MoveRowTo(4, 4);

    XSection* section = form.AddSection("Strings");
    // The builder puts a space before the caption.
    EXPECT_EQ(section->Caption, " Strings");
    EXPECT_EQ(section->pos(), QPoint(4, 4));
    EXPECT_EQ(form.RowTop(), 20);

    // Width and height 0 select the sizes from LookSettings.
    XParamButton* defaults = form.AddSwitch(record.Words[0], "On", 0, 0);
    EXPECT_EQ(defaults->size(), QSize(LookSettings.HalfColumnWidth, LookSettings.ButtonHeight));
    EXPECT_EQ(defaults->Location.ValueType(), ValueTypeInt32);
    EXPECT_EQ(form.RowTop(), 36);

    // Sizes other than 0 are taken as given, even a width of 1, and the cursor moves by the given
    // height: 36 + 20 = 56.
    XParamButton* narrow = form.AddByteSwitch(record.Bytes[3], "On", 1, 20);
    EXPECT_EQ(narrow->size(), QSize(1, 20));
    EXPECT_EQ(narrow->Location.ValueType(), ValueTypeByte);
    EXPECT_EQ(form.RowTop(), 56);

    // The caption sits at the row's top and takes 15 pixels, then the list takes 16.
    XParamCombo* captioned =
        form.AddList(record.Words[1], "Mode", "a\nb", false, "", 0, nullptr, false, true);
    EXPECT_EQ(captioned->Location.ValueType(), ValueTypeInt32);
    EXPECT_EQ(captioned->CaptionLabel()->y(), 56);
    EXPECT_EQ(form.RowTop(), 56 + 15 + 16);

    // With true as the fourth argument the row has no caption line: the list starts 2 pixels below
    // the cursor. The 200 becomes the width of the row and of its list.
    XParamCombo* bare =
        form.AddByteList(record.Bytes[1], "Octave", "a\nb", true, "", 200, nullptr, false, true);
    EXPECT_EQ(bare->Location.ValueType(), ValueTypeByte);
    EXPECT_EQ(bare->RowWidth, 200);
    EXPECT_EQ(bare->ListControl().width(), 200);
    EXPECT_EQ(bare->ListControl().y(), 87 + 2);
    EXPECT_EQ(form.RowTop(), 87 + 2 + 16);

    // The last argument switches the numeric field to hexadecimal; its limit stays 1000.
    XParamSlider* wide =
        form.AddKnob(record.Words[2], "Delay", 0, 1000, 1000000000, 1000000000, "", true);
    EXPECT_EQ(wide->Location.ValueType(), ValueTypeInt32);
    EXPECT_EQ(wide->NumericField().Kind, ValueTypeInt32);
    EXPECT_TRUE(wide->NumericField().Hexadecimal);
    EXPECT_EQ(wide->NumericField().Max, 1000);
    EXPECT_EQ(form.RowTop(), 105 + 14 + 16 + 1);

    // The numeric field may go past the knob's range of 0 to 127. Since -10 lies below it and 200
    // above, both overflow marks are set.
    XParamSlider* byte = form.AddByteKnob(record.Bytes[2], "Tone", 0, 127, -10, 200, "", false);
    EXPECT_EQ(byte->Location.ValueType(), ValueTypeByte);
    EXPECT_EQ(byte->NumericField().Kind, ValueTypeByte);
    EXPECT_EQ(byte->NumericField().Min, -10);
    EXPECT_EQ(byte->Knob().OverflowMarks, XSlider::BelowRange | XSlider::AboveRange);
    EXPECT_EQ(form.RowTop(), 136 + 31);

    XParamEdit* name = form.AddTextField("Patch Name", 306, 16, "");
    EXPECT_EQ(name->CaptionLabel().Caption, "Patch Name");
    EXPECT_EQ(form.RowTop(), 167 + 14 + 2 + 14);
    // The cursor has only moved down so far, so the lowest point reached is the cursor itself.
    EXPECT_EQ(form.RowBottom(), form.RowTop());

    const std::vector<IParam*> expected{section, defaults, narrow, captioned,
                                        bare,    wide,     byte,   name};
    // Compares pointers in order: each builder registers its row once, in the order of the calls.
    EXPECT_EQ(form.Registered, expected);
    EXPECT_EQ(form.Tags, std::vector<std::int32_t>(expected.size(), 0));
    for (IModelHost* given : {defaults->Model, captioned->Model, wide->Model, name->Model})
        EXPECT_EQ(given, form.Model());
}

TEST(ParameterRows, RowBottomNeverDecreases) {
    RowForm form;
    form.MoveRowTo(form.RowLeft(), 100);
    form.AddSection("First");
    // The section adds 16 to the start at 100.
    EXPECT_EQ(form.RowBottom(), 116);
    // Starts a second column near the top. The cursor goes back to 4, while RowBottom has to keep
    // the 116 of the longer first column.
    form.MoveRowTo(form.RowLeft() + LookSettings.ColumnWidth + 4, 4);
    form.AddSection("Second");
    EXPECT_EQ(form.RowTop(), 20);
    EXPECT_EQ(form.RowBottom(), 116);
}

} // namespace
