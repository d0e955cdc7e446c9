#pragma once

#include "interface/controls/XLabel.h"
#include "interface/params/IParam.h"

// A section title bar: a label in the section colours that the window lists with its parameter
// rows. Its release and double-click follow the buttons' rules.
class XSection : public XLabel, public IParam {
    Q_OBJECT

public:
    explicit XSection(QWidget* Parent = nullptr);
    XSection(QWidget* Parent, int Left, int Top);

    void Click() override;
    void DblClick() override;
    void MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) override;

    bool GetOpen() const override { return true; }
    void SetOpen(bool) override {}
    bool GetHighlight() const override { return false; }
    void SetHighlight(bool) override {}
    bool GetGrouped() const override { return Grouped; }
    void SetGrouped(bool NewGrouped) override { Grouped = NewGrouped; }
    std::int32_t GetGroupNumber() const override { return GroupNumber; }
    void SetGroupNumber(std::int32_t NewGroupNumber) override { GroupNumber = NewGroupNumber; }
    std::int32_t GetTop() const override { return y(); }
    bool GetVisible() const override { return isVisibleTo(parentWidget()); }
    void SetVisible(bool Visible, bool Companion) override;
    void Repaint() override { repaint(); }

    bool Grouped = false;
    std::int32_t GroupNumber = 0;
    bool RightRelease = false;
    bool DoubleClickPending = false;
};
