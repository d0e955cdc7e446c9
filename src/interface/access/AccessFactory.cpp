#include "interface/access/AccessFactory.h"

#include "interface/access/TAccessibleButton.h"
#include "interface/access/TAccessibleCombo.h"
#include "interface/access/TAccessibleKnob.h"
#include "interface/access/TAccessibleLabel.h"
#include "interface/controls/XButton.h"
#include "interface/controls/XCombo.h"
#include "interface/controls/XLabel.h"
#include "interface/controls/XSection.h"
#include "interface/controls/XSlider.h"

#include <QAccessible>

// Qt asks once for every class name of the object's hierarchy, most derived first; the object's
// own type decides, so the first question already has its answer.
QAccessibleInterface* AccessibleControl(const QString&, QObject* object) {
    if (auto* knob = qobject_cast<XSlider*>(object))
        return new TAccessibleKnob(knob);
    if (auto* combo = qobject_cast<XCombo*>(object))
        return new TAccessibleCombo(combo);
    if (auto* button = qobject_cast<XButton*>(object))
        return new TAccessibleButton(button);
    if (auto* section = qobject_cast<XSection*>(object))
        return new TAccessibleLabel(section, QAccessible::Heading);
    if (auto* label = qobject_cast<XLabel*>(object))
        return new TAccessibleLabel(label, QAccessible::StaticText);
    return nullptr;
}

void InstallAccessibility() {
    QAccessible::installFactory(AccessibleControl);
}
