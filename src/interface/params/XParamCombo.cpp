/*
 * Shows one integer field of a record as a row with an optional caption and a drop-down list.
 * Reading goes from Location through OnRead to the list control. A choice from the list, a reset
 * and an undo all end in SetValue, which marks the model, updates the control and passes the value
 * to Location and then OnWrite. SetValue records no undo step itself, so the user actions that
 * need one call PushUndo before it, while Value still holds the old state.
 */
#include "interface/params/XParamCombo.h"

#include "interface/controls/XCombo.h"
#include "interface/controls/XLabel.h"
#include "interface/params/ComboItems.h"
#include "interface/services/LookSettings.h"

#include <utility>

namespace {

TComboItems ReadItems(const QString& itemText, bool hideDashed, bool markup) {
    TComboItems items = SplitComboItems(itemText);
    if (!markup)
        return items;
    items = ApplyComboMarkup(items, hideDashed);
    // Sorting must follow the markup, which derives values from line positions. If Saw has value 0
    // and Pulse 1 here, sorting shows Pulse first, yet choosing it still stores 1.
    if (LookSettings.ComboSort)
        SortComboItems(items);
    return items;
}

} // namespace

// The items are read before anything else: a badly marked item text then fails while no control
// calls back into this binder and the shared variable does not name it.
XParamCombo::XParamCombo(QObject* owner, const QString& name, QWidget* parent, int left, int top,
                         const QString& itemText, bool noCaption, const QString& caption,
                         XParamCombo** sharedList, bool hideDashed, bool markup)
    : XParam(owner) {
    setObjectName(name);
    XParamCombo* lender = sharedList != nullptr ? *sharedList : nullptr;
    // With a lender, itemText, hideDashed and markup are ignored.
    TComboItems items =
        lender != nullptr ? lender->ListControl().Items : ReadItems(itemText, hideDashed, markup);
    if (!noCaption)
        CreateCaption(parent, left, top, caption.isEmpty() ? name : caption);
    CreateListControl(parent, left, top, lender != nullptr);
    ComboControl->setAccessibleName(caption.isEmpty() ? name : caption);
    ComboControl->Items = std::move(items);
    if (lender != nullptr) {
        ComboControl->BorrowList(lender->ListControl());
    } else {
        FillDropDown();
        if (sharedList != nullptr)
            *sharedList = this;
    }
    const bool empty = ComboControl->Items.isEmpty();
    // Only a starting display: Value stays 0 until ReadValue runs, even if the first item's value
    // is, say, 10.
    ComboControl->ItemIndex = empty ? -1 : 0;
    ComboControl->Text = empty ? QString() : ComboControl->Items.first().Text;
    RowWidth = ComboControl->width();
    RowHeight = ComboControl->height() + (CaptionWidget ? CaptionWidget->height() : 2);
}

// The controls' callbacks capture this binder, so the controls must not outlive it. If the
// container was destroyed first, the pointers are already null and delete does nothing.
XParamCombo::~XParamCombo() {
    delete ComboControl.data();
    delete CaptionWidget.data();
}

void XParamCombo::CreateCaption(QWidget* parent, int left, int top, const QString& text) {
    CaptionWidget = new XLabel(parent, left, top);
    CaptionWidget->Caption = text;
    CaptionWidget->resize(LookSettings.ColumnWidth, CaptionWidget->height() + 1);
    CaptionWidget->OnDblClick = [this] { Undo(); };
    CaptionWidget->OnMouseDown = [this](Qt::MouseButton button, Qt::KeyboardModifiers shift, int,
                                        int) { RightButton(button, shift); };
}

void XParamCombo::CreateListControl(QWidget* parent, int left, int top, bool shared) {
    ComboControl = new XCombo(parent, shared, left, top + 1);
    ComboControl->OnDblClick = [this] { Undo(); };
    ComboControl->OnMouseDown = [this](Qt::MouseButton button, Qt::KeyboardModifiers shift, int,
                                       int) { RightButton(button, shift); };
    ComboControl->OnItemChosen = [this](std::int32_t chosenValue) { Chosen(chosenValue); };
    // Needs the caption to exist already. At top 100, a caption 16 high puts the list at 116, and
    // no caption puts it at 102; RowHeight counts the same 16 or 2.
    ComboControl->move(left, top + (CaptionWidget ? CaptionWidget->height() : 2));
}

void XParamCombo::FillDropDown() {
    ComboControl->FillList();
}

bool XParamCombo::HasItem(std::int32_t candidate) const {
    return FindComboValue(ComboControl->Items, candidate) >= 0;
}

void XParamCombo::ShowValue(std::int32_t shown) {
    ComboControl->SelectValue(shown);
    ComboControl->update();
}

void XParamCombo::ReadValue() {
    Value = Location.Read();
    if (OnRead)
        OnRead(*this);
    if (!HasItem(Value))
        Value = 0;
    ShowValue(Value);
}

// The record is updated first, so OnWrite already finds the new value there.
void XParamCombo::WriteValue() {
    Location.Store(Value);
    if (OnWrite)
        OnWrite(*this);
}

void XParamCombo::SetValue(std::int32_t newValue) {
    MarkModified(Model, NoModify);
    Value = newValue;
    // Only the display falls back: with items 0 to 3, a control change of 7 selects item 0 while 7
    // is written.
    ComboControl->SelectValue(HasItem(newValue) ? newValue : 0);
    WriteValue();
    ComboControl->update();
}

void XParamCombo::PushUndo() {
    UndoList.Push(Value);
}

void XParamCombo::Undo() {
    if (UndoList.Empty())
        return;
    const std::int32_t earlier = UndoList.Top();
    SetValue(earlier);
    ShowValue(earlier);
    // Popped last, so an exception from OnWrite leaves the step available for another undo.
    UndoList.Pop();
}

// Choosing the current item again adds no undo step but still marks the model and writes.
void XParamCombo::Chosen(std::int32_t chosenValue) {
    if (chosenValue != Value)
        PushUndo();
    SetValue(chosenValue);
}

void XParamCombo::RightButton(Qt::MouseButton button, Qt::KeyboardModifiers shift) {
    if (button != Qt::RightButton)
        return;
    if (shift & Qt::ControlModifier) {
        Undo();
        return;
    }
    // With Value 3 and ResetValue 0, a plain right click pushes 3 and then stores 0; a second one
    // pushes nothing.
    if (Value != ResetValue)
        PushUndo();
    SetValue(ResetValue);
    ShowValue(ResetValue);
}

void XParamCombo::ReplaceItems(const QStringList& texts) {
    TComboItems items;
    for (qsizetype position = 0; position < texts.size(); ++position)
        items.append(XComboItem{texts[position], std::int32_t(position)});
    ComboControl->Items = std::move(items);
    FillDropDown();
    // Comes last because the value has to be matched against the new items.
    ReadValue();
}

// Uses ReadValue instead of SetValue, so changing records does not itself mark the model or store
// anything.
void XParamCombo::Rebind(XValueLocation newLocation) {
    Location = newLocation;
    UndoList.Clear();
    ReadValue();
}
