#pragma once

#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QPointer>
#include <vector>

class XCombo;

// A list control as a combo box named after its row, with the shown entry as its value. Its
// entries are its children, one list item each, the chosen one selected; pressing an entry
// chooses it as the drop-down list would, and pressing the combo drops the list down.
class TAccessibleCombo : public QAccessibleWidget {
public:
    explicit TAccessibleCombo(XCombo* combo);
    ~TAccessibleCombo() override;

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

    XCombo& Combo() const;
    // Whether the drop-down list is shown for this combo.
    bool Dropped() const;

private:
    // The entries' interfaces follow the combo's items, which its row fills after the combo
    // was made; made afresh when their number changed.
    void FollowItems() const;
    void ForgetEntries() const;

    mutable std::vector<QAccessible::Id> Entries;
};

// One entry of a combo: a list item that has no object of its own.
class TAccessibleComboEntry : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TAccessibleComboEntry(XCombo* combo, int index);

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType t) override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<XCombo> ComboWidget;
    int Index;
};
