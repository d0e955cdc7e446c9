/*
 * Answers Qt's accessibility queries for an XButton from the button's live fields and passes
 * actions on to its Click. Nothing is cached, so a caption or click handler assigned later shows
 * in the next answer.
 */
#include "interface/access/TAccessibleButton.h"

#include "interface/controls/XButton.h"
#include "interface/params/XParamButton.h"
#include "interface/services/ErrorGuard.h"

TAccessibleButton::TAccessibleButton(XButton* button) : QAccessibleWidget(button) {}

XButton& TAccessibleButton::Button() const {
    // The cast holds because the constructor accepts nothing but an XButton.
    return *static_cast<XButton*>(widget());
}

bool TAccessibleButton::IsSwitch() const {
    return !Button().OnClick;
}

QString TAccessibleButton::text(QAccessible::Text t) const {
    // A name set on the widget itself wins over the caption.
    if (t != QAccessible::Name || !widget()->accessibleName().isEmpty())
        return QAccessibleWidget::text(t);
    return Button().Caption.trimmed();
}

QAccessible::Role TAccessibleButton::role() const {
    // The role follows the button's class, while being a switch follows from the missing click
    // handler; the two are tested separately.
    if (dynamic_cast<const XParamButton*>(&Button()))
        return QAccessible::CheckBox;
    return QAccessible::Button;
}

QAccessible::State TAccessibleButton::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    if (IsSwitch()) {
        state.checkable = true;
        state.checked = Button().Active;
    }
    return state;
}

QStringList TAccessibleButton::actionNames() const {
    // Toggle is offered for a check box switch alone; a slot button offers press.
    QStringList names{IsSwitch() && role() == QAccessible::CheckBox ? toggleAction()
                                                                    : pressAction()};
    return names + QAccessibleWidget::actionNames();
}

void TAccessibleButton::doAction(const QString& actionName) {
    // Either name clicks, whichever one was offered.
    if (actionName == pressAction() || actionName == toggleAction()) {
        Guarded([this] { Button().Click(); });
        return;
    }
    QAccessibleWidget::doAction(actionName);
}

QStringList TAccessibleButton::keyBindingsForAction(const QString& actionName) const {
    if (actionName == pressAction() || actionName == toggleAction())
        return {QStringLiteral("Space"), QStringLiteral("Return")};
    return QAccessibleWidget::keyBindingsForAction(actionName);
}
