/*
 * Presents an XSlider to Qt's accessibility layer as a value that can be read, set and stepped.
 * Reads come straight from the knob, while changes go through the number field that KnobField
 * finds in the knob's row. Without such a field the value can still be read, but setting and
 * stepping do nothing.
 */
#include "interface/access/TAccessibleKnob.h"

#include "interface/access/KnobRow.h"
#include "interface/controls/XEdit.h"
#include "interface/controls/XSlider.h"
#include "interface/services/ErrorGuard.h"

TAccessibleKnob::TAccessibleKnob(XSlider* knob) : QAccessibleWidget(knob, QAccessible::Slider) {}

XSlider& TAccessibleKnob::Knob() const {
    return *static_cast<XSlider*>(widget());
}

XEdit* TAccessibleKnob::Field() const {
    // A failed search is not remembered, so the next call tries again. The QPointer turns null
    // when the field is deleted, which also leads to a new search.
    if (!field)
        field = KnobField(Knob());
    return field;
}

QString TAccessibleKnob::text(QAccessible::Text t) const {
    if (t != QAccessible::Value)
        return QAccessibleWidget::text(t);
    if (XEdit* shown = Field())
        return shown->ValueText(Knob().Value);
    // With no field to format it, the plain number is given.
    return QString::number(double(Knob().Value));
}

void* TAccessibleKnob::interface_cast(QAccessible::InterfaceType t) {
    if (t == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
}

QVariant TAccessibleKnob::currentValue() const {
    return double(Knob().Value);
}

// The range is the number field's, which a typed number may reach beyond the knob's own ends.
QVariant TAccessibleKnob::maximumValue() const {
    return Knob().AltMax;
}

QVariant TAccessibleKnob::minimumValue() const {
    return Knob().AltMin;
}

QVariant TAccessibleKnob::minimumStepSize() const {
    return 1.0;
}

void TAccessibleKnob::setCurrentValue(const QVariant& value) {
    bool isNumber = false;
    const double number = value.toDouble(&isNumber);
    XEdit* target = Field();
    if (!isNumber || !target)
        return;
    Guarded([&] { target->EnterValue(number); });
}

QStringList TAccessibleKnob::actionNames() const {
    QStringList names{increaseAction(), decreaseAction()};
    if (Field())
        names << setFocusAction();
    return names;
}

void TAccessibleKnob::doAction(const QString& actionName) {
    XEdit* target = Field();
    if (!target)
        return;
    if (actionName == setFocusAction()) {
        target->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Any other action name gives 0 and is ignored below.
    const double step = actionName == increaseAction()   ? 1
                        : actionName == decreaseAction() ? -1
                                                         : 0;
    if (step != 0)
        Guarded([&] { target->StepValue(step); });
}

QStringList TAccessibleKnob::keyBindingsForAction(const QString& actionName) const {
    if (actionName == increaseAction())
        return {QStringLiteral("Up")};
    if (actionName == decreaseAction())
        return {QStringLiteral("Down")};
    return {};
}
