#include "interface/params/XParamCombo.h"

#include "interface/LookSettings.h"
#include "interface/controls/XCombo.h"
#include "interface/controls/XLabel.h"
#include "interface/controls/XListBox.h"
#include "interface/params/ComboItems.h"

#include <utility>

namespace {

TComboItems ReadItems(const QString& ItemText, bool HideDashed, bool Markup) {
    TComboItems Items = SplitComboItems(ItemText);
    if (!Markup)
        return Items;
    Items = ApplyComboMarkup(Items, HideDashed);
    if (LookSettings.ComboSort)
        SortComboItems(Items);
    return Items;
}

} // namespace

// The items are read before anything else: a badly marked item text then fails while no control
// calls back into this binder and the shared variable does not name it.
XParamCombo::XParamCombo(QObject* Owner, const QString& Name, QWidget* Parent, int Left, int Top,
                         const QString& ItemText, bool NoCaption, const QString& Caption,
                         XParamCombo** SharedList, bool HideDashed, bool Markup)
    : XParam(Owner) {
    setObjectName(Name);
    XParamCombo* Lender = SharedList != nullptr ? *SharedList : nullptr;
    TComboItems Items =
        Lender != nullptr ? Lender->ListControl().Items : ReadItems(ItemText, HideDashed, Markup);
    if (!NoCaption)
        CreateCaption(Parent, Left, Top, Caption.isEmpty() ? Name : Caption);
    CreateListControl(Parent, Left, Top, Lender != nullptr);
    listControl->Items = std::move(Items);
    if (Lender != nullptr) {
        listControl->List = Lender->ListControl().List;
    } else {
        FillDropDown();
        if (SharedList != nullptr)
            *SharedList = this;
    }
    const bool Empty = listControl->Items.isEmpty();
    listControl->ItemIndex = Empty ? -1 : 0;
    listControl->Text = Empty ? QString() : listControl->Items.first().Text;
    RowWidth = listControl->width();
    RowHeight = listControl->height() + (captionLabel ? captionLabel->height() : 2);
}

XParamCombo::~XParamCombo() {
    delete listControl.data();
    delete captionLabel.data();
}

void XParamCombo::CreateCaption(QWidget* Parent, int Left, int Top, const QString& Text) {
    captionLabel = new XLabel(Parent, Left, Top);
    captionLabel->Caption = Text;
    captionLabel->resize(LookSettings.ColumnWidth, captionLabel->height() + 1);
    captionLabel->OnDblClick = [this] { Undo(); };
    captionLabel->OnMouseDown = [this](Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int,
                                       int) { RightButton(Button, Shift); };
}

void XParamCombo::CreateListControl(QWidget* Parent, int Left, int Top, bool Shared) {
    listControl = new XCombo(Parent, Shared, Left, Top + 1);
    listControl->OnDblClick = [this] { Undo(); };
    listControl->OnMouseDown = [this](Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int,
                                      int) { RightButton(Button, Shift); };
    listControl->OnItemChosen = [this](std::int32_t ChosenValue) { Chosen(ChosenValue); };
    listControl->move(Left, Top + (captionLabel ? captionLabel->height() : 2));
}

void XParamCombo::FillDropDown() {
    XListBox& List = *listControl->List;
    List.clear();
    for (const XComboItem& Item : listControl->Items)
        List.addItem(Item.Text);
}

bool XParamCombo::HasItem(std::int32_t Candidate) const {
    return FindComboValue(listControl->Items, Candidate) >= 0;
}

void XParamCombo::ShowValue(std::int32_t Shown) {
    listControl->SelectValue(Shown);
    listControl->update();
}

void XParamCombo::ReadValue() {
    Value = ReadStoredValue(Base, Offset, ValueType);
    if (OnRead)
        OnRead(*this);
    if (!HasItem(Value))
        Value = 0;
    ShowValue(Value);
}

void XParamCombo::WriteValue() {
    StoreValue(Base, Offset, ValueType, Value);
    if (OnWrite)
        OnWrite(*this);
}

void XParamCombo::SetValue(std::int32_t NewValue) {
    MarkModified(Multi, Synthesizer, NoModify);
    Value = NewValue;
    listControl->SelectValue(HasItem(NewValue) ? NewValue : 0);
    WriteValue();
    listControl->update();
}

void XParamCombo::PushUndo() {
    UndoList.Push(Value);
}

void XParamCombo::Undo() {
    if (UndoList.Empty())
        return;
    const std::int32_t Earlier = UndoList.Top();
    SetValue(Earlier);
    ShowValue(Earlier);
    UndoList.Pop();
}

void XParamCombo::Chosen(std::int32_t ChosenValue) {
    if (ChosenValue != Value)
        PushUndo();
    SetValue(ChosenValue);
}

void XParamCombo::RightButton(Qt::MouseButton Button, Qt::KeyboardModifiers Shift) {
    if (Button != Qt::RightButton)
        return;
    if (Shift & Qt::ControlModifier) {
        Undo();
        return;
    }
    if (Value != ResetValue)
        PushUndo();
    SetValue(ResetValue);
    ShowValue(ResetValue);
}

void XParamCombo::SetHighlight(bool NewHighlight) {
    Highlight = NewHighlight;
    listControl->Highlighted = NewHighlight;
    if (captionLabel)
        captionLabel->Color = NewHighlight ? LookSettings.KnobColor : LookSettings.WindowColor;
    Repaint();
}

std::int32_t XParamCombo::GetTop() const {
    return captionLabel ? captionLabel->y() : listControl->y();
}

bool XParamCombo::GetVisible() const {
    return !listControl->isHidden();
}

void XParamCombo::SetVisible(bool Visible, bool Companion) {
    if (Companion)
        return;
    if (captionLabel)
        captionLabel->setVisible(Visible);
    listControl->setVisible(Visible);
}

void XParamCombo::Repaint() {
    if (captionLabel)
        captionLabel->update();
    listControl->update();
}

void XParamCombo::Rebind(std::uint8_t* NewBase, XMulti* NewMulti) {
    Base = NewBase;
    Multi = NewMulti;
    UndoList.Clear();
    ReadValue();
}
