/*
 * Presents a knob row to assistive technology as one number, whether the interface was made for
 * the knob or for the row's number field. The partner widget is looked up on demand and then
 * remembered. Reads prefer the knob and fall back to the field, while changes and the focus action
 * go to the field, so without a field the value can be read but not changed.
 */
#include "interface/access/TAccessibleKnob.h"

#include "interface/access/KnobRow.h"
#include "interface/controls/XEdit.h"
#include "interface/controls/XSlider.h"
#include "interface/params/XParamSlider.h"
#include "interface/services/ErrorGuard.h"

TAccessibleKnob::TAccessibleKnob(XSlider* shownKnob)
    : QAccessibleWidget(shownKnob, QAccessible::Slider), Slider(shownKnob) {}

TAccessibleKnob::TAccessibleKnob(XEdit* numberField)
    : QAccessibleWidget(numberField, QAccessible::SpinBox), NumberEdit(numberField) {}

// Reads NumberEdit directly instead of calling Field(), and Field() does the same with Slider, so
// the two lookups cannot call each other. A lookup that finds nothing leaves the pointer null and
// is tried again on the next call.
XSlider* TAccessibleKnob::Knob() const {
    if (!Slider && NumberEdit) {
        if (XParamSlider* row = FieldRow(*NumberEdit))
            Slider = &row->Knob();
    }
    return Slider;
}

XEdit* TAccessibleKnob::Field() const {
    if (!NumberEdit && Slider)
        NumberEdit = KnobField(*Slider);
    return NumberEdit;
}

double TAccessibleKnob::Value() const {
    if (const XSlider* shown = Knob())
        return double(shown->Value);
    // Field text that does not parse as a number reads as 0.
    return Field() ? Field()->text().toDouble() : 0;
}

QString TAccessibleKnob::text(QAccessible::Text t) const {
    if (t != QAccessible::Value)
        return QAccessibleWidget::text(t);
    if (XEdit* shown = Field())
        return shown->ValueText(float(Value()));
    return QString::number(Value());
}

QAccessible::State TAccessibleKnob::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    // The widget is compared because NumberEdit is also filled in for a knob once its field was
    // looked up; a set pointer alone would mark the knob editable too.
    if (widget() == NumberEdit.data())
        state.editable = true;
    return state;
}

void* TAccessibleKnob::interface_cast(QAccessible::InterfaceType t) {
    // The cast has to name the value interface: a void pointer keeps no type, and this base lies
    // at its own address within the object.
    if (t == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
}

QVariant TAccessibleKnob::currentValue() const {
    return Value();
}

// The range is the number field's, which a typed number may reach beyond the knob's own ends.
QVariant TAccessibleKnob::maximumValue() const {
    if (const XSlider* shown = Knob())
        return shown->AltMax;
    return Field() ? Field()->Max : 0;
}

QVariant TAccessibleKnob::minimumValue() const {
    if (const XSlider* shown = Knob())
        return shown->AltMin;
    return Field() ? Field()->Min : 0;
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
    // Only the knob offers the focus action, which moves the focus to its field.
    if (Field() && widget() != NumberEdit.data())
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
    // Any other action name gives step 0 and changes nothing.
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
