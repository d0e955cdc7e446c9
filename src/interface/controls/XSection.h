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

    bool RightRelease = false;
    bool DoubleClickPending = false;
};
