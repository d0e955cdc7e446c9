#pragma once

#include <QRect>
#include <QString>

// Bounds (left, top, width, height) moved and shrunk into WorkArea, in this order: a right edge
// at or past the work area's width moves left to end there; a left edge before the work area
// moves right; a bottom edge at or past the work area's bottom moves up to end there; a top edge
// above the work area moves down; then width and height shrink to the work area's.
// The right edge is compared with the work area's width, not its right edge, so with a task bar
// on the left a window ends that many pixels short of the screen's edge; the windows have always
// been placed that way, and the calculator follows the same rule.
QRect KeepOnScreen(QRect bounds, QRect workArea);

// As above, in the work area of the current screen seam.
QRect KeepOnScreen(QRect bounds);

// Whether a window may place itself on the platform named PlatformName (Qt's platform plugin
// name): not under Wayland, where the compositor places every window and a stored position
// would only be one the compositor made up.
bool ClientPlacesWindows(const QString& platformName);
// As above, for the platform this program runs on.
bool ClientPlacesWindows();

// Whether a window at Bounds needs moving back onto WorkArea: when none of it is there, or
// neither its title bar nor its first control (the first slot button) is, so that it cannot be
// grabbed. A window only partly off the work area stays where it is.
bool LostOffScreen(QRect bounds, QRect titleBar, QRect firstControl, QRect workArea);

// Bounds moved to the middle of the current screen seam's whole screen, truncating toward zero
// and never left of or above 0; the size stays.
QRect CenteredOnScreen(QRect bounds);
