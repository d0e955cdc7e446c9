#include "interface/access/TAccessibleCombo.h"

#include "interface/controls/XCombo.h"
#include "interface/controls/XListBox.h"
#include "interface/services/ErrorGuard.h"

#include <QWidget>
#include <QWindow>

TAccessibleCombo::TAccessibleCombo(XCombo* combo)
    : QAccessibleWidget(combo, QAccessible::ComboBox) {}

TAccessibleCombo::~TAccessibleCombo() {
    ForgetEntries();
}

XCombo& TAccessibleCombo::Combo() const {
    return *static_cast<XCombo*>(widget());
}

bool TAccessibleCombo::Dropped() const {
    const XListBox* list = Combo().MadeList();
    return list && list->Combo == &Combo() && list->isVisible();
}

QString TAccessibleCombo::text(QAccessible::Text t) const {
    if (t == QAccessible::Value)
        return Combo().Text;
    return QAccessibleWidget::text(t);
}

QAccessible::State TAccessibleCombo::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.hasPopup = Combo().HasList();
    state.expandable = true;
    state.expanded = Dropped();
    state.collapsed = !state.expanded;
    return state;
}

void TAccessibleCombo::ForgetEntries() const {
    for (QAccessible::Id id : entries)
        QAccessible::deleteAccessibleInterface(id);
    entries.clear();
}

void TAccessibleCombo::FollowItems() const {
    const auto count = std::size_t(Combo().Items.size());
    if (entries.size() == count)
        return;
    ForgetEntries();
    for (std::size_t index = 0; index < count; ++index)
        entries.push_back(QAccessible::registerAccessibleInterface(
            new TAccessibleComboEntry(&Combo(), int(index))));
}

int TAccessibleCombo::childCount() const {
    FollowItems();
    return int(entries.size());
}

QAccessibleInterface* TAccessibleCombo::child(int index) const {
    FollowItems();
    if (index < 0 || std::size_t(index) >= entries.size())
        return nullptr;
    return QAccessible::accessibleInterface(entries[std::size_t(index)]);
}

int TAccessibleCombo::indexOfChild(const QAccessibleInterface* child) const {
    FollowItems();
    for (std::size_t index = 0; index < entries.size(); ++index) {
        if (QAccessible::accessibleInterface(entries[index]) == child)
            return int(index);
    }
    return -1;
}

QStringList TAccessibleCombo::actionNames() const {
    return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
}

void TAccessibleCombo::doAction(const QString& actionName) {
    if (actionName == showMenuAction() || actionName == pressAction()) {
        Guarded([this] { Combo().DropDown(true); });
        return;
    }
    QAccessibleWidget::doAction(actionName);
}

QStringList TAccessibleCombo::keyBindingsForAction(const QString& actionName) const {
    if (actionName == showMenuAction() || actionName == pressAction())
        return {QStringLiteral("Space"), QStringLiteral("Alt+Down")};
    return QAccessibleWidget::keyBindingsForAction(actionName);
}

TAccessibleComboEntry::TAccessibleComboEntry(XCombo* owner, int position)
    : combo(owner), index(position) {}

bool TAccessibleComboEntry::isValid() const {
    return combo && index < combo->Items.size();
}

QWindow* TAccessibleComboEntry::window() const {
    return combo ? combo->window()->windowHandle() : nullptr;
}

QAccessibleInterface* TAccessibleComboEntry::parent() const {
    return combo ? QAccessible::queryAccessibleInterface(combo.data()) : nullptr;
}

QString TAccessibleComboEntry::text(QAccessible::Text t) const {
    if (!isValid() || (t != QAccessible::Name && t != QAccessible::Value))
        return {};
    return combo->Items[index].Text;
}

// The entry's line in the drop-down list while the list is shown for its combo; otherwise the
// combo itself, which then shows the chosen entry.
QRect TAccessibleComboEntry::rect() const {
    if (!isValid())
        return {};
    const XListBox* list = combo->MadeList();
    if (list && list->Combo == combo && list->isVisible() && index < list->count()) {
        const QRect line = list->visualItemRect(list->item(index));
        return QRect(list->viewport()->mapToGlobal(line.topLeft()), line.size());
    }
    return QRect(combo->mapToGlobal(QPoint(0, 0)), combo->size());
}

QAccessible::State TAccessibleComboEntry::state() const {
    QAccessible::State state;
    if (!isValid())
        return state;
    state.selectable = true;
    state.selected = combo->ItemIndex == index;
    state.invisible = !combo->isVisible();
    return state;
}

void* TAccessibleComboEntry::interface_cast(QAccessible::InterfaceType t) {
    if (t == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
}

QStringList TAccessibleComboEntry::actionNames() const {
    return {pressAction()};
}

void TAccessibleComboEntry::doAction(const QString& actionName) {
    if (actionName != pressAction() || !isValid())
        return;
    Guarded([this] { combo->Choose(index); });
}
