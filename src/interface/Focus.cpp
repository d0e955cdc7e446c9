/*
 * Moves the keyboard focus, either straight to a given widget or along Qt's focus chain to the
 * next tab stop of a window.
 */
#include "interface/Focus.h"

#include "interface/LookSettings.h"

#include <QKeyEvent>
#include <QWidget>

namespace {

bool IsTabStop(const QWidget& Candidate, const QWidget& Form) {
    // The comparison with window() means that Form has to be a top-level widget; for an embedded
    // one nothing would count as a tab stop.
    return (Candidate.focusPolicy() & Qt::TabFocus) && Candidate.isEnabled() &&
           Candidate.isVisible() && Candidate.window() == &Form;
}

QWidget* Step(QWidget* From, bool Backward) {
    return Backward ? From->previousInFocusChain() : From->nextInFocusChain();
}

} // namespace

void FocusParent(QWidget* Parent) {
    if (!LookSettings.Shortcuts)
        return;
    if (!Parent || !Parent->isVisible())
        return;
    QWidget* Form = Parent->window();
    if (!Form)
        return;
    if (Form->isVisible())
        Parent->setFocus(Qt::OtherFocusReason);
}

bool IsTabCharacter(const QKeyEvent& Event) {
    // Shift is ignored because it only reverses the direction, while Ctrl+Tab or Alt+Tab leaves a
    // bit set and is refused.
    const Qt::KeyboardModifiers Others =
        Event.modifiers() & ~Qt::ShiftModifier & ~Qt::KeypadModifier;
    return (Event.key() == Qt::Key_Tab || Event.key() == Qt::Key_Backtab) &&
           Others == Qt::NoModifier;
}

bool MoveTabFocus(QWidget& Form, bool Backward) {
    QWidget* Start = Form.focusWidget();
    if (!Start)
        return false;
    // The focus chain is a ring, so coming back to Start means that there is no other tab stop and
    // the focus stays put.
    for (QWidget* Candidate = Step(Start, Backward); Candidate && Candidate != Start;
         Candidate = Step(Candidate, Backward)) {
        if (IsTabStop(*Candidate, Form)) {
            Candidate->setFocus(Backward ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            return true;
        }
    }
    return false;
}
