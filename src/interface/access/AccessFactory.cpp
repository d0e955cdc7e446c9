#include "interface/access/AccessFactory.h"

#include "interface/access/TAccessibleButton.h"
#include "interface/access/TAccessibleCombo.h"
#include "interface/access/TAccessibleKnob.h"
#include "interface/access/TAccessibleLabel.h"
#include "interface/controls/XButton.h"
#include "interface/controls/XCombo.h"
#include "interface/controls/XEdit.h"
#include "interface/controls/XLabel.h"
#include "interface/controls/XSection.h"
#include "interface/controls/XSlider.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDialog>

// Qt asks once for every class name of the object's hierarchy, most derived first; the object's
// own type decides, so the first question already has its answer.
QAccessibleInterface* AccessibleControl(const QString&, QObject* object) {
    if (auto* knob = qobject_cast<XSlider*>(object))
        return new TAccessibleKnob(knob);
    if (auto* field = dynamic_cast<XEdit*>(object))
        return new TAccessibleKnob(field);
    if (auto* combo = qobject_cast<XCombo*>(object))
        return new TAccessibleCombo(combo);
    if (auto* button = qobject_cast<XButton*>(object))
        return new TAccessibleButton(button);
    if (auto* section = qobject_cast<XSection*>(object))
        return new TAccessibleLabel(section, QAccessible::Heading);
    if (auto* label = qobject_cast<XLabel*>(object))
        return new TAccessibleLabel(label, QAccessible::StaticText);
    // The editor window is built on a dialog but is a normal main window, so it is a frame to a
    // screen reader, not a dialog.
    if (auto* window = qobject_cast<QDialog*>(object); window && window->windowType() == Qt::Window)
        return new QAccessibleWidget(window, QAccessible::Window);
    return nullptr;
}

void InstallAccessibility() {
    QAccessible::installFactory(AccessibleControl);
}
