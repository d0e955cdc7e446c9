#pragma once

#include <QAccessibleWidget>

class XButton;

// A button by its caption. With a click handler it is a push button; without, a switch: a
// parameter switch is a check box, any other switch (a slot button) a toggle button that is
// checked while it is the current one. A press runs the same click as the mouse.
class TAccessibleButton : public QAccessibleWidget {
public:
    explicit TAccessibleButton(XButton* button);

    QString text(QAccessible::Text t) const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    XButton& Button() const;
    bool IsSwitch() const;
};
