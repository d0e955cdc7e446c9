#include "interface/controls/XEdit.h"
#include "interface/controls/XSection.h"
#include "interface/form/TInterfaceForm.h"
#include "interface/params/XParamButton.h"
#include "interface/params/XParamCombo.h"
#include "interface/params/XParamEdit.h"
#include "interface/params/XParamSlider.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <stdexcept>

namespace {

// Byte position of the field in the record, or -1 for a row without a value location. Only a
// field that lies wholly inside the record has a position there.
std::int32_t OffsetOf(const XValueLocation& location, std::span<const std::byte> record) {
    const std::byte* field = location.Address();
    if (field == nullptr)
        return -1;
    // The field may point outside the record, and the built-in < gives no dependable order for
    // pointers into different objects; std::less does.
    const std::less<const std::byte*> before;
    const std::byte* end = record.data() + record.size();
    // The space left is compared with the width only after the field is known to start inside the
    // record, so the subtraction cannot go negative. In a record of 100 bytes, a field 4 bytes
    // wide passes at 96 and throws at 97.
    if (before(field, record.data()) || !before(field, end) ||
        std::size_t(end - field) < location.Width())
        throw std::logic_error("A row's field lies outside the record of the row builders.");
    return std::int32_t(field - record.data());
}

// A provisional number from 1 to 4 until the window assigns the parameter's own; -1 gives 4.
std::int32_t InitialControllerNumber(std::int32_t offset) {
    // The number repeats every 16 bytes: offset 24 leaves 8 after the mask, which shifts to 2 and
    // gives 3, as offset 8 does.
    return std::int32_t((std::uint32_t(offset) & 15) >> 2) + 1;
}

template <typename Binder>
void BindRow(TInterfaceForm& form, Binder& row, XValueLocation location, std::int32_t offset) {
    form.RegisterParam(&row, 0);
    row.Location = location;
    row.Offset = offset;
    row.ControllerNumber = InitialControllerNumber(offset);
    row.Model = form.Model();
}

} // namespace

void TInterfaceForm::EndRowAt(std::int32_t top) {
    Cursor.Top = top;
    Cursor.Bottom = std::max(Cursor.Bottom, Cursor.Top);
}

XParamButton* TInterfaceForm::AddSwitchAt(XValueLocation value, const QString& caption,
                                          std::int32_t width, std::int32_t height) {
    const std::int32_t offset = OffsetOf(value, RecordBytes);
    auto* onOff = new XParamButton(caption, RowBox, Cursor.Left, Cursor.Top);
    // Named for what it switches, apart from a list of the same caption.
    onOff->setAccessibleName(caption.trimmed() + QStringLiteral(" on"));
    if (width >= 1)
        onOff->resize(width, onOff->height());
    if (height >= 1)
        onOff->resize(onOff->width(), height);
    BindRow(*this, *onOff, value, offset);
    EndRowAt(Cursor.Top + onOff->height());
    return onOff;
}

XParamCombo* TInterfaceForm::AddListAt(XValueLocation value, const QString& name,
                                       const QString& items, bool noCaption, const QString& caption,
                                       std::int32_t width, XParamCombo** sharedList,
                                       bool hideDashed, bool markup) {
    const std::int32_t offset = OffsetOf(value, RecordBytes);
    auto* list = new XParamCombo(this, name, RowBox, Cursor.Left, Cursor.Top, items, noCaption,
                                 caption, sharedList, hideDashed, markup);
    if (width > 0) {
        list->RowWidth = width;
        list->ListControl().resize(width, list->ListControl().height());
    }
    BindRow(*this, *list, value, offset);
    EndRowAt(Cursor.Top + list->RowHeight);
    return list;
}

XParamSlider* TInterfaceForm::AddKnobAt(XValueLocation value, const QString& name,
                                        std::int32_t knobMin, std::int32_t knobMax,
                                        std::int32_t fieldMin, std::int32_t fieldMax,
                                        const QString& caption, bool hexadecimal) {
    const std::int32_t offset = OffsetOf(value, RecordBytes);
    auto* knob = new XParamSlider(this, name, RowBox, Cursor.Left, Cursor.Top, knobMin, knobMax,
                                  fieldMin, fieldMax, caption);
    BindRow(*this, *knob, value, offset);
    EndRowAt(Cursor.Top + knob->RowHeight);
    knob->NumericField().Kind = value.ValueType();
    knob->NumericField().Hexadecimal = hexadecimal;
    return knob;
}

XSection* TInterfaceForm::AddSection(const QString& name) {
    auto* section = new XSection(RowBox, Cursor.Left, Cursor.Top);
    RegisterParam(section, 0);
    section->Caption = QLatin1Char(' ') + name;
    EndRowAt(Cursor.Top + section->height());
    // A long page stays responsive and repaints while it is built.
    QCoreApplication::processEvents();
    return section;
}

XParamButton* TInterfaceForm::AddSwitch(XValueRef<std::int32_t> value, const QString& caption,
                                        std::int32_t width, std::int32_t height) {
    return AddSwitchAt(value, caption, width, height);
}

XParamButton* TInterfaceForm::AddByteSwitch(XValueRef<std::uint8_t> value, const QString& caption,
                                            std::int32_t width, std::int32_t height) {
    return AddSwitchAt(value, caption, width, height);
}

XParamCombo* TInterfaceForm::AddList(XValueRef<std::int32_t> value, const QString& name,
                                     const QString& items, bool noCaption, const QString& caption,
                                     std::int32_t width, XParamCombo** sharedList, bool hideDashed,
                                     bool markup) {
    return AddListAt(value, name, items, noCaption, caption, width, sharedList, hideDashed, markup);
}

XParamCombo* TInterfaceForm::AddByteList(XValueRef<std::uint8_t> value, const QString& name,
                                         const QString& items, bool noCaption,
                                         const QString& caption, std::int32_t width,
                                         XParamCombo** sharedList, bool hideDashed, bool markup) {
    return AddListAt(value, name, items, noCaption, caption, width, sharedList, hideDashed, markup);
}

XParamSlider* TInterfaceForm::AddKnob(XValueRef<std::int32_t> value, const QString& name,
                                      std::int32_t knobMin, std::int32_t knobMax,
                                      std::int32_t fieldMin, std::int32_t fieldMax,
                                      const QString& caption, bool hexadecimal) {
    return AddKnobAt(value, name, knobMin, knobMax, fieldMin, fieldMax, caption, hexadecimal);
}

XParamSlider* TInterfaceForm::AddByteKnob(XValueRef<std::uint8_t> value, const QString& name,
                                          std::int32_t knobMin, std::int32_t knobMax,
                                          std::int32_t fieldMin, std::int32_t fieldMax,
                                          const QString& caption, bool hexadecimal) {
    return AddKnobAt(value, name, knobMin, knobMax, fieldMin, fieldMax, caption, hexadecimal);
}

XParamEdit* TInterfaceForm::AddTextField(const QString& name, std::int32_t width,
                                         std::int32_t height, const QString& caption) {
    auto* text =
        new XParamEdit(this, name, RowBox, Cursor.Left, Cursor.Top, width, height, caption);
    RegisterParam(text, 0);
    text->Model = ModelHost.get();
    EndRowAt(text->TextField().y() + text->TextField().height());
    return text;
}
