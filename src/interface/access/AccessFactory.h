#pragma once

class QAccessibleInterface;
class QObject;
class QString;

// The accessible interface of an owner-drawn control (knob, list, button, section title or
// label), or nullptr for every other object, which keeps Qt's own. The factory's shape is
// QAccessible::InterfaceFactory.
QAccessibleInterface* AccessibleControl(const QString& key, QObject* object);

// Registers AccessibleControl with Qt; installing it twice does no harm.
void InstallAccessibility();
