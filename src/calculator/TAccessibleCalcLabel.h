#pragma once

#include <QAccessibleWidget>

class TCalcLabel;

// A calculator key as a button named by its face, the symbols spelled out ("square root",
// "backspace"); a press works it as a click does. The display and the memory status are static
// text that reads what they show.
class TAccessibleCalcLabel : public QAccessibleWidget {
public:
    explicit TAccessibleCalcLabel(TCalcLabel* label);

    QString text(QAccessible::Text t) const override;
    QAccessible::Role role() const override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

private:
    TCalcLabel& Label() const;
    bool IsKey() const;
};

// The calculator's part of the accessibility factory; the program installs it.
QAccessibleInterface* AccessibleCalculatorLabel(const QString& key, QObject* object);
void InstallCalculatorAccessibility();
