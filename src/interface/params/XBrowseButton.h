#pragma once

#include "interface/controls/IParam.h"
#include "interface/controls/XButton.h"

// A plain button that can stand in a column of parameter rows: it holds no value, is never open
// or grouped, and only its highlight is its own.
class XBrowseButton : public XButton, public IParam {
public:
    XBrowseButton(QWidget* parent, int left, int top);

    bool GetOpen() const override { return false; }
    void SetOpen(bool) override {}
    bool GetHighlight() const override { return Highlighted; }
    void SetHighlight(bool highlight) override;
    bool GetGrouped() const override { return false; }
    void SetGrouped(bool) override {}
    std::int32_t GetGroupNumber() const override { return 0; }
    void SetGroupNumber(std::int32_t) override {}
    std::int32_t GetTop() const override { return y(); }
    bool GetVisible() const override { return !isHidden(); }
    // A browse button follows its neighbour's companion requests as well.
    void SetVisible(bool visible, bool) override { setVisible(visible); }
    void Repaint() override { update(); }
};
