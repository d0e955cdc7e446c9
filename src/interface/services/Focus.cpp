/*
 * Tracks whether the focus is being moved by keyboard or by mouse, and moves it along Qt's focus
 * chain. An event filter on the application notes the last kind of input and decides at each
 * FocusIn, from its reason, whether the mark shows; ShowsFocusMark reads that shared state. The
 * tab functions walk the chain, which is a ring, and pass over widgets that are not tab stops.
 * Until WatchFocusMoves has installed the filter, no control shows a mark.
 */
#include "interface/services/Focus.h"

#include "interface/services/LookSettings.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <utility>

namespace {

bool IsTabStop(const QWidget& candidate, const QWidget& form) {
    // isVisible is also false while the form itself is hidden, so a form that is not shown has no
    // tab stops.
    return (candidate.focusPolicy() & Qt::TabFocus) && candidate.isEnabled() &&
           candidate.isVisible() && candidate.window() == &form;
}

QWidget* Step(QWidget* from, bool backward) {
    return backward ? from->previousInFocusChain() : from->nextInFocusChain();
}

// Decides at each focus move whether the mark shows: Tab and Shift+Tab show it, a mouse press
// hides it, and a move made by the program follows the last input (a key shows it). Window
// activation leaves it as it was.
class FocusMoves : public QObject {
public:
    bool Shown() const { return IsShown; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
            LastInputWasKey = true;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            LastInputWasKey = false;
            SetShown(false);
            break;
        case QEvent::FocusIn:
            FocusCame(static_cast<QFocusEvent*>(event)->reason());
            Repaint(watched);
            break;
        case QEvent::FocusOut:
            Repaint(watched);
            break;
        default:
            break;
        }
        // False lets the event go on to its receiver; the filter only watches.
        return false;
    }

private:
    void FocusCame(Qt::FocusReason reason) {
        switch (reason) {
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
            IsShown = true;
            break;
        case Qt::MouseFocusReason:
            IsShown = false;
            break;
        case Qt::ActiveWindowFocusReason:
        case Qt::PopupFocusReason:
            break;
        default:
            IsShown = LastInputWasKey;
            break;
        }
    }

    void SetShown(bool show) {
        // exchange yields the old state, so a mouse press while the mark is already hidden
        // repaints nothing.
        if (std::exchange(IsShown, show) != show)
            Repaint(QApplication::focusWidget());
    }

    static void Repaint(QObject* target) {
        if (target && target->isWidgetType())
            static_cast<QWidget*>(target)->update();
    }

    bool IsShown = false;
    bool LastInputWasKey = false;
};

// The application owns the watcher and deletes it; the QPointer then turns null instead of
// dangling.
QPointer<FocusMoves>& Watcher() {
    static QPointer<FocusMoves> watcher;
    return watcher;
}

} // namespace

void WatchFocusMoves() {
    if (Watcher() || !qApp)
        return;
    Watcher() = new FocusMoves;
    Watcher()->setParent(qApp);
    qApp->installEventFilter(Watcher());
}

bool ShowsFocusMark(const QWidget& control) {
    return Watcher() && Watcher()->Shown() && control.hasFocus();
}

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
    // Shift is ignored because it comes with Backtab, and the keypad flag only tells where the key
    // sits. Ctrl+Tab leaves Control set and is refused.
    const Qt::KeyboardModifiers others =
        event.modifiers() & ~Qt::ShiftModifier & ~Qt::KeypadModifier;
    return (event.key() == Qt::Key_Tab || event.key() == Qt::Key_Backtab) &&
           others == Qt::NoModifier;
}

QWidget* FirstTabStop(QWidget& form) {
    for (QWidget* candidate = form.nextInFocusChain(); candidate && candidate != &form;
         candidate = candidate->nextInFocusChain()) {
        if (IsTabStop(*candidate, form))
            return candidate;
    }
    return nullptr;
}

bool MoveTabFocus(QWidget& form, bool backward) {
    QWidget* start = form.focusWidget();
    if (!start)
        return false;
    // When start is the only tab stop, the walk comes round to it, the focus stays and the answer
    // is false.
    for (QWidget* candidate = Step(start, backward); candidate && candidate != start;
         candidate = Step(candidate, backward)) {
        if (IsTabStop(*candidate, form)) {
            // The reason is what makes FocusCame show the mark on the new control.
            candidate->setFocus(backward ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            return true;
        }
    }
    return false;
}
