#include "interface/form/TInterfaceForm.h"
#include "interface/controls/XEdit.h"
#include "interface/controls/XSection.h"
#include "interface/params/XParamButton.h"
#include "interface/params/XParamCombo.h"
#include "interface/params/XParamEdit.h"
#include "interface/params/XParamSlider.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <algorithm>
#include <cstdint>

namespace {

// Byte distance of the field from the record, or -1 for a row without a value location.
std::int32_t OffsetOf(const void* valuePtr, const void* recordBase) {
    if (valuePtr == nullptr)
        return -1;
    return std::int32_t(reinterpret_cast<std::uintptr_t>(valuePtr) -
                        reinterpret_cast<std::uintptr_t>(recordBase));
}

// A provisional number from 1 to 4 until the window assigns the parameter's own; -1 gives 4.
std::int32_t InitialControllerNumber(std::int32_t offset) {
    return std::int32_t((std::uint32_t(offset) & 15) >> 2) + 1;
}

template <typename Binder> void BindRow(TInterfaceForm& form, Binder& row, const void* valuePtr) {
    form.RegisterParam(&row, 0);
    row.Offset = OffsetOf(valuePtr, form.RecordBase);
    row.ControllerNumber = InitialControllerNumber(row.Offset);
    row.Model = form.Model.get();
}

void RaiseRowBottom(TInterfaceForm& form) {
    form.RowBottom = std::max(form.RowBottom, form.RowTop);
}

} // namespace

XSection* TInterfaceForm::AddSection(const QString& name) {
    auto* section = new XSection(PageBox, RowLeft, RowTop);
    RegisterParam(section, 0);
    section->Caption = QLatin1Char(' ') + name;
    RowTop += section->height();
    RaiseRowBottom(*this);
    // A long page stays responsive and repaints while it is built.
    QCoreApplication::processEvents();
    return section;
}

XParamButton* TInterfaceForm::AddSwitch(void* valuePtr, const QString& caption, std::int32_t width,
                                        std::int32_t height) {
    auto* Switch = new XParamButton(caption, PageBox, RowLeft, RowTop);
    if (width >= 1)
        Switch->resize(width, Switch->height());
    if (height >= 1)
        Switch->resize(Switch->width(), height);
    BindRow(*this, *Switch, valuePtr);
    RowTop += Switch->height();
    RaiseRowBottom(*this);
    return Switch;
}

XParamButton* TInterfaceForm::AddByteSwitch(void* valuePtr, const QString& caption,
                                            std::int32_t width, std::int32_t height) {
    XParamButton* Switch = AddSwitch(valuePtr, caption, width, height);
    Switch->ValueType = ValueTypeByte;
    return Switch;
}

XParamCombo* TInterfaceForm::AddList(void* valuePtr, const QString& name, const QString& items,
                                     bool noCaption, const QString& caption, std::int32_t width,
                                     XParamCombo** sharedList, bool hideDashed, bool markup) {
    auto* list = new XParamCombo(this, name, PageBox, RowLeft, RowTop, items, noCaption, caption,
                                 sharedList, hideDashed, markup);
    if (width > 0) {
        list->RowWidth = width;
        list->ListControl().resize(width, list->ListControl().height());
    }
    BindRow(*this, *list, valuePtr);
    RowTop += list->RowHeight;
    RaiseRowBottom(*this);
    return list;
}

XParamCombo* TInterfaceForm::AddByteList(void* valuePtr, const QString& name, const QString& items,
                                         bool noCaption, const QString& caption, std::int32_t width,
                                         XParamCombo** sharedList, bool hideDashed, bool markup) {
    XParamCombo* list =
        AddList(valuePtr, name, items, noCaption, caption, width, sharedList, hideDashed, markup);
    list->ValueType = ValueTypeByte;
    return list;
}

namespace {

XParamSlider* AddKnobOfType(TInterfaceForm& form, std::uint8_t valueType, void* valuePtr,
                            const QString& name, std::int32_t knobMin, std::int32_t knobMax,
                            std::int32_t fieldMin, std::int32_t fieldMax, const QString& caption,
                            bool hexadecimal) {
    auto* knob = new XParamSlider(&form, name, form.PageBox, form.RowLeft, form.RowTop, knobMin,
                                  knobMax, fieldMin, fieldMax, caption);
    BindRow(form, *knob, valuePtr);
    form.RowTop += knob->RowHeight;
    knob->ValueType = valueType;
    knob->NumericField().Kind = valueType;
    knob->NumericField().Hexadecimal = hexadecimal;
    RaiseRowBottom(form);
    return knob;
}

} // namespace

XParamSlider* TInterfaceForm::AddKnob(void* valuePtr, const QString& name, std::int32_t knobMin,
                                      std::int32_t knobMax, std::int32_t fieldMin,
                                      std::int32_t fieldMax, const QString& caption,
                                      bool hexadecimal) {
    return AddKnobOfType(*this, ValueTypeInt32, valuePtr, name, knobMin, knobMax, fieldMin,
                         fieldMax, caption, hexadecimal);
}

XParamSlider* TInterfaceForm::AddByteKnob(void* valuePtr, const QString& name, std::int32_t knobMin,
                                          std::int32_t knobMax, std::int32_t fieldMin,
                                          std::int32_t fieldMax, const QString& caption,
                                          bool hexadecimal) {
    return AddKnobOfType(*this, ValueTypeByte, valuePtr, name, knobMin, knobMax, fieldMin, fieldMax,
                         caption, hexadecimal);
}

XParamEdit* TInterfaceForm::AddTextField(const QString& name, std::int32_t width,
                                         std::int32_t height, const QString& caption) {
    auto* text = new XParamEdit(this, name, PageBox, RowLeft, RowTop, width, height, caption);
    RegisterParam(text, 0);
    text->Model = Model.get();
    RowTop = text->TextField().y() + text->TextField().height();
    RaiseRowBottom(*this);
    return text;
}
