/*
 * Names an XLabel by its caption for Qt's accessibility layer and lets it be pressed while it has
 * a click handler. The role is fixed by whoever creates the interface.
 */
#include "interface/access/TAccessibleLabel.h"

#include "interface/controls/XLabel.h"
#include "interface/services/ErrorGuard.h"

TAccessibleLabel::TAccessibleLabel(XLabel* label, QAccessible::Role role)
    : QAccessibleWidget(label, role) {}

XLabel& TAccessibleLabel::Label() const {
    return *static_cast<XLabel*>(widget());
}

QString TAccessibleLabel::text(QAccessible::Text t) const {
    if (t != QAccessible::Name || !widget()->accessibleName().isEmpty())
        return QAccessibleWidget::text(t);
    // Works on a copy, so the shown caption keeps its tab: "Rate\tHz" is read as "Rate Hz".
    return QString(Label().Caption).replace(QLatin1Char('\t'), QLatin1Char(' ')).trimmed();
}

QStringList TAccessibleLabel::actionNames() const {
    if (!Label().OnClick)
        return QAccessibleWidget::actionNames();
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
}

void TAccessibleLabel::doAction(const QString& actionName) {
    // The handler is checked again here, as it may be gone since the action was listed.
    if (actionName == pressAction() && Label().OnClick) {
        Guarded([this] { Label().Click(); });
        return;
    }
    QAccessibleWidget::doAction(actionName);
}
