#pragma once

#include "interface/controls/IParam.h"
#include "interface/controls/XLabel.h"

// A section title bar: a label in the section colours that the window lists with its parameter
// rows. Its release and double-click follow the buttons' rules.
class XSection : public XLabel, public IParam {
    Q_OBJECT

public:
    explicit XSection(QWidget* parent = nullptr);
    XSection(QWidget* parent, int left, int top);

    void Click() override;
    void DblClick() override;
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;

    bool GetOpen() const override { return true; }
    void SetOpen(bool) override {}
    bool GetHighlight() const override { return false; }
    void SetHighlight(bool) override {}
    bool GetGrouped() const override { return Grouped; }
    void SetGrouped(bool newGrouped) override { Grouped = newGrouped; }
    std::int32_t GetGroupNumber() const override { return GroupNumber; }
    void SetGroupNumber(std::int32_t newGroupNumber) override { GroupNumber = newGroupNumber; }
    std::int32_t GetTop() const override { return y(); }
    bool GetVisible() const override { return isVisibleTo(parentWidget()); }
    void SetVisible(bool visible, bool companion) override;
    void Repaint() override { repaint(); }

    bool Grouped = false;
    std::int32_t GroupNumber = 0;
    bool RightRelease = false;
    bool DoubleClickPending = false;
};
