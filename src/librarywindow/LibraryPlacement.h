#pragma once

#include <QRect>
#include <QSize>

// Where the library window opens beside the main window, whose frame is MainFrame and whose
// slot strip ends StripBottom pixels below the frame's top: right of it where Size fits in
// WorkArea, else below it, else on the side with the more room, shrunk to that room. Where
// neither side has room for a usable window, it lies over the main window's page, never over
// the slot strip that a drag from it needs.
QRect LibraryWindowPlace(QRect mainFrame, int stripBottom, QSize size, QRect workArea);
