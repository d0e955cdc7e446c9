#pragma once

#include <QAccessibleWidget>

class XLabel;

// A label as static text, or a section title as a heading, named by its caption (a tab between
// the main text and the tail reads as a space). A title that takes clicks can be pressed.
// A name given to the widget itself wins over the caption: a window says more there than the
// caption shows.
class TAccessibleLabel : public QAccessibleWidget {
public:
    TAccessibleLabel(XLabel* label, QAccessible::Role role);

    QString text(QAccessible::Text t) const override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

private:
    XLabel& Label() const;
};
