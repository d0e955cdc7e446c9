/*
 * Builds a parameter page row by row, from top to bottom. Each Add method creates a control at
 * RowLeft and RowTop, registers it with the form, and then moves RowTop below it so that the next
 * call continues there. Rows that edit a value are also bound to their field by its distance from
 * RecordBase, so PageBox, RecordBase and the row position have to be set before rows are added.
 * RowBottom keeps the lowest point reached. The byte variants build the same rows but mark the
 * value as a single byte.
 */
#include "editor/model/XSynthesizer.h"
#include "interface/TInterfaceForm.h"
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
std::int32_t OffsetOf(const void* ValuePtr, const void* RecordBase) {
    if (ValuePtr == nullptr)
        return -1;
    // The addresses are subtracted as integers because void pointers have no arithmetic. ValuePtr
    // should lie in the record that starts at RecordBase, or the offset means nothing.
    return std::int32_t(reinterpret_cast<std::uintptr_t>(ValuePtr) -
                        reinterpret_cast<std::uintptr_t>(RecordBase));
}

// A provisional number from 1 to 4 until the window assigns the parameter's own; -1 gives 4.
std::int32_t InitialControllerNumber(std::int32_t Offset) {
    // Bits 2 and 3 of the offset choose the number: for 20, 20 & 15 = 4, 4 >> 2 = 1, and adding 1
    // gives 2. The cast to unsigned keeps the shift well defined for -1.
    return std::int32_t((std::uint32_t(Offset) & 15) >> 2) + 1;
}

// A template, since it sets the same members on button, combo and slider rows. The offset has to
// be stored before the controller number, which is worked out from it.
template <typename Binder> void BindRow(TInterfaceForm& Form, Binder& Row, const void* ValuePtr) {
    Form.RegisterParam(&Row, 0);
    Row.Offset = OffsetOf(ValuePtr, Form.RecordBase);
    Row.ControllerNumber = InitialControllerNumber(Row.Offset);
    // The row gets a plain pointer, while the form keeps its own hold on the synthesizer.
    Row.Synthesizer = Form.Synthesizer.get();
}

void RaiseRowBottom(TInterfaceForm& Form) {
    // Taking the maximum matters when RowTop is set back up for another column: after columns
    // ending at 200 and 150, RowBottom is still 200.
    Form.RowBottom = std::max(Form.RowBottom, Form.RowTop);
}

} // namespace

XSection* TInterfaceForm::AddSection(const QString& Name) {
    auto* Section = new XSection(PageBox, RowLeft, RowTop);
    // A heading has no value, so it is registered without going through BindRow.
    RegisterParam(Section, 0);
    Section->Caption = QLatin1Char(' ') + Name;
    // The position is brought up to date before events are processed, because handlers that run
    // there may already look at the form.
    RowTop += Section->height();
    RaiseRowBottom(*this);
    // A long page stays responsive and repaints while it is built.
    QCoreApplication::processEvents();
    return Section;
}

XParamButton* TInterfaceForm::AddSwitch(void* ValuePtr, const QString& Caption, std::int32_t Width,
                                        std::int32_t Height) {
    auto* Switch = new XParamButton(Caption, PageBox, RowLeft, RowTop);
    // A width or height below 1 keeps the size that the control chose for itself. Both are applied
    // before RowTop moves on, as the step uses the final height.
    if (Width >= 1)
        Switch->resize(Width, Switch->height());
    if (Height >= 1)
        Switch->resize(Switch->width(), Height);
    BindRow(*this, *Switch, ValuePtr);
    RowTop += Switch->height();
    RaiseRowBottom(*this);
    return Switch;
}

XParamButton* TInterfaceForm::AddByteSwitch(void* ValuePtr, const QString& Caption,
                                            std::int32_t Width, std::int32_t Height) {
    XParamButton* Switch = AddSwitch(ValuePtr, Caption, Width, Height);
    // Set after AddSwitch returns, replacing the type that the button was built with.
    Switch->ValueType = ValueTypeByte;
    return Switch;
}

XParamCombo* TInterfaceForm::AddList(void* ValuePtr, const QString& Name, const QString& Items,
                                     bool NoCaption, const QString& Caption, std::int32_t Width,
                                     XParamCombo** SharedList, bool HideDashed, bool Markup) {
    auto* List = new XParamCombo(this, Name, PageBox, RowLeft, RowTop, Items, NoCaption, Caption,
                                 SharedList, HideDashed, Markup);
    if (Width > 0) {
        // The row's recorded width and the list control's real width are changed together so that
        // they agree; the height is kept.
        List->RowWidth = Width;
        List->ListControl().resize(Width, List->ListControl().height());
    }
    BindRow(*this, *List, ValuePtr);
    // The step is the row's own RowHeight rather than the height of the list control.
    RowTop += List->RowHeight;
    RaiseRowBottom(*this);
    return List;
}

XParamCombo* TInterfaceForm::AddByteList(void* ValuePtr, const QString& Name, const QString& Items,
                                         bool NoCaption, const QString& Caption, std::int32_t Width,
                                         XParamCombo** SharedList, bool HideDashed, bool Markup) {
    XParamCombo* List =
        AddList(ValuePtr, Name, Items, NoCaption, Caption, Width, SharedList, HideDashed, Markup);
    // AddList does not set a value type, so the byte type is put on the finished row.
    List->ValueType = ValueTypeByte;
    return List;
}

namespace {

// Shared by AddKnob and AddByteKnob, which differ only in the ValueType they pass.
XParamSlider* AddKnobOfType(TInterfaceForm& Form, std::uint8_t ValueType, void* ValuePtr,
                            const QString& Name, std::int32_t KnobMin, std::int32_t KnobMax,
                            std::int32_t FieldMin, std::int32_t FieldMax, const QString& Caption,
                            bool Hexadecimal) {
    auto* Knob = new XParamSlider(&Form, Name, Form.PageBox, Form.RowLeft, Form.RowTop, KnobMin,
                                  KnobMax, FieldMin, FieldMax, Caption);
    BindRow(Form, *Knob, ValuePtr);
    Form.RowTop += Knob->RowHeight;
    Knob->ValueType = ValueType;
    // The numeric field holds its own kind, which has to match the knob's type because both stand
    // for the same value.
    Knob->NumericField().Kind = ValueType;
    Knob->NumericField().Hexadecimal = Hexadecimal;
    RaiseRowBottom(Form);
    return Knob;
}

} // namespace

XParamSlider* TInterfaceForm::AddKnob(void* ValuePtr, const QString& Name, std::int32_t KnobMin,
                                      std::int32_t KnobMax, std::int32_t FieldMin,
                                      std::int32_t FieldMax, const QString& Caption,
                                      bool Hexadecimal) {
    return AddKnobOfType(*this, ValueTypeInt32, ValuePtr, Name, KnobMin, KnobMax, FieldMin,
                         FieldMax, Caption, Hexadecimal);
}

XParamSlider* TInterfaceForm::AddByteKnob(void* ValuePtr, const QString& Name, std::int32_t KnobMin,
                                          std::int32_t KnobMax, std::int32_t FieldMin,
                                          std::int32_t FieldMax, const QString& Caption,
                                          bool Hexadecimal) {
    return AddKnobOfType(*this, ValueTypeByte, ValuePtr, Name, KnobMin, KnobMax, FieldMin, FieldMax,
                         Caption, Hexadecimal);
}

XParamEdit* TInterfaceForm::AddTextField(const QString& Name, std::int32_t Width,
                                         std::int32_t Height, const QString& Caption) {
    auto* Text = new XParamEdit(this, Name, PageBox, RowLeft, RowTop, Width, Height, Caption);
    // A text row has no ValuePtr, so only registration and the synthesizer pointer are set, with
    // no offset or controller number.
    RegisterParam(Text, 0);
    Text->Synthesizer = Synthesizer.get();
    // RowTop is assigned, not increased, so space above the field within the row counts too: a
    // field at y 56 with height 24 puts the next row at 80.
    RowTop = Text->TextField().y() + Text->TextField().height();
    RaiseRowBottom(*this);
    return Text;
}
