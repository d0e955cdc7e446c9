#pragma once

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QPointer>

class XEdit;
class XSlider;

// A knob as a slider named after its row. Its value, range and step are the row's: setting the
// value or stepping it goes through the row's number field, just as typing there or pressing Up
// and Down does, so each change leaves as the row's control change. The value text is the
// number as the field shows it.
class TAccessibleKnob : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit TAccessibleKnob(XSlider* knob);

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

private:
    XSlider& Knob() const;
    // Found on first use, as the row may not be complete when Qt first asks for the knob.
    XEdit* Field() const;

    mutable QPointer<XEdit> field;
};
