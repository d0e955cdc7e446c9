/*
 * Presents the calculator's labels to assistive technology through Qt's accessibility factory.
 * Whether a label is a key or a display text is worked out from its handlers at each call, and
 * name, role and actions all follow from that one answer. A press from a screen reader runs the
 * same handlers as the mouse does.
 */
#include "calculator/TAccessibleCalcLabel.h"

#include "calculator/TCalcLabel.h"
#include "interface/services/ErrorGuard.h"

#include <QAccessible>

namespace {

// Faces that a screen reader would otherwise read as a bare symbol.
QString SpokenFace(const QString& face) {
    if (face == QStringLiteral("\u221A"))
        return QStringLiteral("square root");
    if (face == QStringLiteral("\u2190"))
        return QStringLiteral("backspace");
    return face;
}

void Fire(const std::function<void()>& event) {
    if (event)
        event();
}

} // namespace

TAccessibleCalcLabel::TAccessibleCalcLabel(TCalcLabel* label) : QAccessibleWidget(label) {}

TCalcLabel& TAccessibleCalcLabel::Label() const {
    // The cast holds because the constructor accepts nothing but a TCalcLabel.
    return *static_cast<TCalcLabel*>(widget());
}

// The display texts sit in the display panel; the keys directly on the calculator.
bool TAccessibleCalcLabel::IsKey() const {
    // Asked anew each time, because TCalculator attaches the handlers only after it has created
    // the label.
    return Label().OnMouseDown || Label().OnClick;
}

QString TAccessibleCalcLabel::text(QAccessible::Text t) const {
    if (t == QAccessible::Name)
        return IsKey() ? SpokenFace(Label().Face) : Label().Face;
    // The object name has to match the one that TCalculator::CreateDisplay gives; any other text
    // label is described as the memory.
    if (t == QAccessible::Description && !IsKey())
        return Label().objectName() == QStringLiteral("DisplayLabel") ? QStringLiteral("display")
                                                                      : QStringLiteral("memory");
    return QAccessibleWidget::text(t);
}

QAccessible::Role TAccessibleCalcLabel::role() const {
    return IsKey() ? QAccessible::Button : QAccessible::StaticText;
}

QStringList TAccessibleCalcLabel::actionNames() const {
    if (!IsKey())
        return {};
    return {pressAction()};
}

// The press, release and click of a mouse click, in that order.
void TAccessibleCalcLabel::doAction(const QString& actionName) {
    if (actionName != pressAction() || !IsKey())
        return;
    TCalcLabel& key = Label();
    // One guard spans all three handlers, so an exception in one also skips those after it.
    Guarded([&key] {
        Fire(key.OnMouseDown);
        Fire(key.OnMouseUp);
        Fire(key.OnClick);
    });
}

QAccessibleInterface* AccessibleCalculatorLabel(const QString&, QObject* object) {
    if (auto* label = qobject_cast<TCalcLabel*>(object))
        return new TAccessibleCalcLabel(label);
    // Null lets Qt go on to its other factories for this object.
    return nullptr;
}

void InstallCalculatorAccessibility() {
    QAccessible::installFactory(AccessibleCalculatorLabel);
}
