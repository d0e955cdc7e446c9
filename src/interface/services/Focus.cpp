/*
 * Moves keyboard focus within one window, either up to a container after a click or along the tab
 * order, and recognises the key presses that stand for a Tab character.
 */
#include "interface/services/Focus.h"

#include "interface/services/LookSettings.h"

#include <QKeyEvent>
#include <QWidget>

namespace {

bool IsTabStop(const QWidget& candidate, const QWidget& form) {
    return (candidate.focusPolicy() & Qt::TabFocus) && candidate.isEnabled() &&
           candidate.isVisible() && candidate.window() == &form;
}

QWidget* Step(QWidget* from, bool backward) {
    return backward ? from->previousInFocusChain() : from->nextInFocusChain();
}

} // namespace

void FocusParent(QWidget* parent) {
    if (!LookSettings.Shortcuts)
        return;
    if (!parent || !parent->isVisible())
        return;
    QWidget* form = parent->window();
    if (!form)
        return;
    if (form->isVisible())
        parent->setFocus(Qt::OtherFocusReason);
}

bool IsTabCharacter(const QKeyEvent& event) {
    // Shift is masked out because it only chooses the direction, and the keypad flag because it
    // does not change the character. Ctrl+Tab or Alt+Tab leaves a modifier over and is refused.
    const Qt::KeyboardModifiers others =
        event.modifiers() & ~Qt::ShiftModifier & ~Qt::KeypadModifier;
    return (event.key() == Qt::Key_Tab || event.key() == Qt::Key_Backtab) &&
           others == Qt::NoModifier;
}

bool MoveTabFocus(QWidget& form, bool backward) {
    QWidget* start = form.focusWidget();
    if (!start)
        return false;
    // The focus chain is a ring, so coming back to start means that no other tab stop exists; the
    // answer is then false and the focus stays put.
    for (QWidget* candidate = Step(start, backward); candidate && candidate != start;
         candidate = Step(candidate, backward)) {
        if (IsTabStop(*candidate, form)) {
            candidate->setFocus(backward ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            return true;
        }
    }
    return false;
}
