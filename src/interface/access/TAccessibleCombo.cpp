/*
 * Presents a combo to assistive tools as a combo box with one child for each item. Entries holds
 * the ids of the children in Qt's accessibility registry; childCount, child and indexOfChild call
 * FollowItems first, which creates them on demand. An entry stores only its combo and position and
 * reads the item afresh at each query. Actions run inside Guarded, because Qt is the caller.
 */
#include "interface/access/TAccessibleCombo.h"

#include "interface/controls/XCombo.h"
#include "interface/controls/XListBox.h"
#include "interface/services/ErrorGuard.h"

#include <QWidget>
#include <QWindow>

TAccessibleCombo::TAccessibleCombo(XCombo* combo)
    : QAccessibleWidget(combo, QAccessible::ComboBox) {}

// The registry owns the entries, so they have to be deleted there by id.
TAccessibleCombo::~TAccessibleCombo() {
    ForgetEntries();
}

XCombo& TAccessibleCombo::Combo() const {
    // The cast holds because the constructor accepts nothing but an XCombo.
    return *static_cast<XCombo*>(widget());
}

bool TAccessibleCombo::Dropped() const {
    // The list may not have been made yet, may be hidden or may be serving another combo, so all
    // three are tested.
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

// Deletes the interfaces themselves, so pointers that child handed out earlier are dead
// afterwards.
void TAccessibleCombo::ForgetEntries() const {
    for (QAccessible::Id id : Entries)
        QAccessible::deleteAccessibleInterface(id);
    Entries.clear();
}

void TAccessibleCombo::FollowItems() const {
    const auto count = std::size_t(Combo().Items.size());
    // Comparing the count is enough: an entry looks its item up by position, so changed texts need
    // no new entries.
    if (Entries.size() == count)
        return;
    ForgetEntries();
    // Registered in item order, which makes the place in Entries equal to the item index.
    for (std::size_t index = 0; index < count; ++index)
        Entries.push_back(QAccessible::registerAccessibleInterface(
            new TAccessibleComboEntry(&Combo(), int(index))));
}

int TAccessibleCombo::childCount() const {
    FollowItems();
    return int(Entries.size());
}

QAccessibleInterface* TAccessibleCombo::child(int index) const {
    FollowItems();
    // The negative test must precede the cast, which would turn -1 into a huge number.
    if (index < 0 || std::size_t(index) >= Entries.size())
        return nullptr;
    return QAccessible::accessibleInterface(Entries[std::size_t(index)]);
}

int TAccessibleCombo::indexOfChild(const QAccessibleInterface* child) const {
    FollowItems();
    for (std::size_t index = 0; index < Entries.size(); ++index) {
        // Entries stores ids, not pointers, so each is resolved before comparing; a foreign
        // interface gives -1.
        if (QAccessible::accessibleInterface(Entries[index]) == child)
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
    : ComboWidget(owner), Index(position) {}

bool TAccessibleComboEntry::isValid() const {
    // Clients can keep an entry after the combo is gone or its items have shrunk, so the other
    // methods test this, or at least the combo, before reading.
    return ComboWidget && Index < ComboWidget->Items.size();
}

QWindow* TAccessibleComboEntry::window() const {
    // The handle is null as well until the top-level widget has a native window.
    return ComboWidget ? ComboWidget->window()->windowHandle() : nullptr;
}

QAccessibleInterface* TAccessibleComboEntry::parent() const {
    return ComboWidget ? QAccessible::queryAccessibleInterface(ComboWidget.data()) : nullptr;
}

QString TAccessibleComboEntry::text(QAccessible::Text t) const {
    if (!isValid() || (t != QAccessible::Name && t != QAccessible::Value))
        return {};
    return ComboWidget->Items[Index].Text;
}

// The entry's line in the drop-down list while the list is shown for its combo; otherwise the
// combo itself, which then shows the chosen entry.
QRect TAccessibleComboEntry::rect() const {
    if (!isValid())
        return {};
    const XListBox* list = ComboWidget->MadeList();
    // The list can have fewer lines than the combo has items, and item() gives null past its end.
    if (list && list->Combo == ComboWidget && list->isVisible() && Index < list->count()) {
        const QRect line = list->visualItemRect(list->item(Index));
        // visualItemRect answers in viewport coordinates, so the viewport does the mapping, not
        // the list with its frame.
        return QRect(list->viewport()->mapToGlobal(line.topLeft()), line.size());
    }
    return QRect(ComboWidget->mapToGlobal(QPoint(0, 0)), ComboWidget->size());
}

QAccessible::State TAccessibleComboEntry::state() const {
    QAccessible::State state;
    if (!isValid())
        return state;
    state.selectable = true;
    state.selected = ComboWidget->ItemIndex == Index;
    // Follows the combo and not the drop-down, so entries of a closed list are not reported as
    // invisible.
    state.invisible = !ComboWidget->isVisible();
    return state;
}

void* TAccessibleComboEntry::interface_cast(QAccessible::InterfaceType t) {
    // Qt finds the action methods only through this cast; other interface types get null.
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
    // The validity test above ensures that Choose gets the index of an existing item.
    Guarded([this] { ComboWidget->Choose(Index); });
}
