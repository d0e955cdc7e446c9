#pragma once

#include "interface/controls/IParam.h"
#include "interface/controls/XCombo.h"
#include "interface/controls/XLabel.h"
#include "interface/params/XParam.h"
#include "interface/params/XUndoList.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class QWidget;

// A parameter that takes one of a few named values: an optional caption and a list control
// with a drop-down list. Value may hold an integer that no item has (it came from the record or
// from a control change); it is stored as it is and shown as the item with value 0.
class XParamCombo : public XParam, public IParam, public IBinder {
public:
    using TEvent = std::function<void(XParamCombo&)>;

    // ItemText holds one item per line. When SharedList names a variable that already holds a
    // binder, this one copies that binder's items and borrows its drop-down list; otherwise it
    // stores itself there. Markup assigns values and drops lines (see ApplyComboMarkup).
    XParamCombo(QObject* owner, const QString& name, QWidget* parent, int left, int top,
                const QString& itemText, bool noCaption, const QString& caption,
                XParamCombo** sharedList, bool hideDashed, bool markup);
    ~XParamCombo() override;

    bool NoModify = false;
    std::int32_t RowWidth = 0;
    std::int32_t RowHeight = 0;
    std::int32_t Value = 0;
    std::int32_t ResetValue = 0;

private:
    // The controls sit in the row's container; the binder frees them unless the container went
    // first.
    QPointer<XCombo> ComboControl;
    QPointer<XLabel> CaptionWidget;

public:
    XUndoList<std::int32_t> UndoList;
    TEvent OnRead;
    TEvent OnWrite;

    XCombo& ListControl() const { return *ComboControl; }
    // Empty when the row was made without a caption.
    XLabel* CaptionLabel() const { return CaptionWidget; }

    virtual void ReadValue();
    virtual void WriteValue();
    // The entry point of every change: marks the bank, takes Value unchanged, shows it, writes.
    void SetValue(std::int32_t newValue);
    void PushUndo();
    void Undo();
    // Replaces the items by Texts as they are, each valued by its position, and shows the value
    // read anew; for a list whose entries change while it is shown, such as the devices present.
    void ReplaceItems(const QStringList& texts);

    void Rebind(XValueLocation newLocation) override;
    std::int32_t GetControllerNumber() const override { return ControllerNumber; }
    void ApplyControlChange(std::uint8_t data) override { SetValue(data); }

private:
    void CreateCaption(QWidget* parent, int left, int top, const QString& text);
    void CreateListControl(QWidget* parent, int left, int top, bool shared);
    void FillDropDown();
    void Chosen(std::int32_t chosenValue);
    void RightButton(Qt::MouseButton button, Qt::KeyboardModifiers shift);
    bool HasItem(std::int32_t candidate) const;
    void ShowValue(std::int32_t shown);
};
