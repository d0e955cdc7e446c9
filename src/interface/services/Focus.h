#pragma once

class QKeyEvent;
class QWidget;

// A clicked or pressed control hands the keyboard focus to the container it sits in, so that the
// window's own key handling receives the keys; only with the Shortcuts setting on, and only when
// the container and its window are visible. Otherwise the focus stays where it was.
void FocusParent(QWidget* parent);

// Whether Event produces the Tab character (Tab or Shift+Tab, no other modifier).
bool IsTabCharacter(const QKeyEvent& event);

// Moves the focus of Form from its focused control to the next tab stop in tab order, or to the
// previous one when Backward is set, wrapping around. Answers false when Form has no focused
// control, leaving everything as it was.
bool MoveTabFocus(QWidget& form, bool backward);

// The first tab stop of Form in tab order, or nullptr when it has none.
QWidget* FirstTabStop(QWidget& form);

// Whether Control shows the keyboard-focus mark: it holds the focus, and the focus came to it
// from the keyboard (Tab, Shift+Tab, or a key whose handling moved it) with no mouse press
// since. A window used with the mouse alone never shows a mark.
bool ShowsFocusMark(const QWidget& control);

// Starts following how the focus moves, once per process; every control that can hold the
// focus calls it when it is made. A control whose mark appears or goes is repainted.
void WatchFocusMoves();
