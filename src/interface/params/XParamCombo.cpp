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
    TComboItems items =
        lender != nullptr ? lender->ListControl().Items : ReadItems(itemText, hideDashed, markup);
    if (!noCaption)
        CreateCaption(parent, left, top, caption.isEmpty() ? name : caption);
    CreateListControl(parent, left, top, lender != nullptr);
    listControl->setAccessibleName(caption.isEmpty() ? name : caption);
    listControl->Items = std::move(items);
    if (lender != nullptr) {
        listControl->BorrowList(lender->ListControl());
    } else {
        FillDropDown();
        if (sharedList != nullptr)
            *sharedList = this;
    }
    const bool empty = listControl->Items.isEmpty();
    listControl->ItemIndex = empty ? -1 : 0;
    listControl->Text = empty ? QString() : listControl->Items.first().Text;
    RowWidth = listControl->width();
    RowHeight = listControl->height() + (captionLabel ? captionLabel->height() : 2);
}

XParamCombo::~XParamCombo() {
    delete listControl.data();
    delete captionLabel.data();
}

void XParamCombo::CreateCaption(QWidget* parent, int left, int top, const QString& text) {
    captionLabel = new XLabel(parent, left, top);
    captionLabel->Caption = text;
    captionLabel->resize(LookSettings.ColumnWidth, captionLabel->height() + 1);
    captionLabel->OnDblClick = [this] { Undo(); };
    captionLabel->OnMouseDown = [this](Qt::MouseButton button, Qt::KeyboardModifiers shift, int,
                                       int) { RightButton(button, shift); };
}

void XParamCombo::CreateListControl(QWidget* parent, int left, int top, bool shared) {
    listControl = new XCombo(parent, shared, left, top + 1);
    listControl->OnDblClick = [this] { Undo(); };
    listControl->OnMouseDown = [this](Qt::MouseButton button, Qt::KeyboardModifiers shift, int,
                                      int) { RightButton(button, shift); };
    listControl->OnItemChosen = [this](std::int32_t chosenValue) { Chosen(chosenValue); };
    listControl->move(left, top + (captionLabel ? captionLabel->height() : 2));
}

void XParamCombo::FillDropDown() {
    listControl->FillList();
}

bool XParamCombo::HasItem(std::int32_t candidate) const {
    return FindComboValue(listControl->Items, candidate) >= 0;
}

void XParamCombo::ShowValue(std::int32_t shown) {
    listControl->SelectValue(shown);
    listControl->update();
}

void XParamCombo::ReadValue() {
    Value = Location.Read();
    if (OnRead)
        OnRead(*this);
    if (!HasItem(Value))
        Value = 0;
    ShowValue(Value);
}

void XParamCombo::WriteValue() {
    Location.Store(Value);
    if (OnWrite)
        OnWrite(*this);
}

void XParamCombo::SetValue(std::int32_t newValue) {
    MarkModified(Model, NoModify);
    Value = newValue;
    listControl->SelectValue(HasItem(newValue) ? newValue : 0);
    WriteValue();
    listControl->update();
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
    UndoList.Pop();
}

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
    if (Value != ResetValue)
        PushUndo();
    SetValue(ResetValue);
    ShowValue(ResetValue);
}

void XParamCombo::ReplaceItems(const QStringList& texts) {
    TComboItems items;
    for (qsizetype position = 0; position < texts.size(); ++position)
        items.append(XComboItem{texts[position], std::int32_t(position)});
    listControl->Items = std::move(items);
    FillDropDown();
    ReadValue();
}

void XParamCombo::Rebind(XValueLocation newLocation) {
    Location = newLocation;
    UndoList.Clear();
    ReadValue();
}
