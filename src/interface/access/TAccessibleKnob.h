#pragma once

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QPointer>

class XEdit;
class XSlider;

// A knob as a slider named after its row, and the row's number field, which is the row's Tab
// stop, as a spin button of the same name. Both have the row's value, range and step: setting
// the value or stepping it goes through the number field, just as typing there or pressing Up
// and Down does, so each change leaves as the row's control change. The value text is the
// number as the field shows it.
class TAccessibleKnob : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit TAccessibleKnob(XSlider* knob);
    explicit TAccessibleKnob(XEdit* field);

    QString text(QAccessible::Text t) const override;
    void* interface_cast(QAccessible::InterfaceType t) override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

    QAccessible::State state() const override;

private:
    // Found on first use, as the row may not be complete when Qt first asks for the control;
    // nullptr for a field outside any knob row.
    XSlider* Knob() const;
    XEdit* Field() const;
    // The row's value in the knob's scale, or the field's number without a row.
    double Value() const;

    mutable QPointer<XSlider> Slider;
    mutable QPointer<XEdit> NumberEdit;
};
