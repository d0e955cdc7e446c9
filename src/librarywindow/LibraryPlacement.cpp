/*
 * Computes a rectangle for the library window from the main window's frame, the wanted size and
 * the work area, trying the candidates in order and returning the first that passes. Nothing is
 * kept between calls. QRect's right and bottom edges are inclusive, hence the added ones.
 */
#include "librarywindow/LibraryPlacement.h"

#include <algorithm>

namespace {

// Smaller than this the list shows too little to be of use.
constexpr int SmallestWidth = 320;
constexpr int SmallestHeight = 200;

} // namespace

QRect LibraryWindowPlace(QRect mainFrame, int stripBottom, QSize size, QRect workArea) {
    const int roomRight = workArea.right() - mainFrame.right();
    const int roomBelow = workArea.bottom() - mainFrame.bottom();
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // forbids, when the window is taller than the work area.
    const int top = std::clamp(mainFrame.top(), workArea.top(),
                               std::max(workArea.top(), workArea.bottom() + 1 - size.height()));
    const int left = std::clamp(mainFrame.left(), workArea.left(),
                                std::max(workArea.left(), workArea.right() + 1 - size.width()));
    if (roomRight >= size.width())
        return {QPoint(mainFrame.right() + 1, top), size.boundedTo(workArea.size())};
    if (roomBelow >= size.height())
        return {QPoint(left, mainFrame.bottom() + 1), size.boundedTo(workArea.size())};
    // For a 900 by 500 window with 620 pixels free to the right and 340 below, 310000 beats
    // 306000, so the right side wins.
    const int rightArea = roomRight * std::min(size.height(), workArea.height());
    const int belowArea = roomBelow * std::min(size.width(), workArea.width());
    if (roomRight >= SmallestWidth && rightArea >= belowArea)
        return {QPoint(mainFrame.right() + 1, top),
                QSize(roomRight, std::min(size.height(), workArea.height()))};
    if (roomBelow >= SmallestHeight)
        return {QPoint(left, mainFrame.bottom() + 1),
                QSize(std::min(size.width(), workArea.width()), roomBelow)};
    const int belowStrip = std::max(workArea.top(), mainFrame.top() + stripBottom);
    const int height = std::min(size.height(), workArea.bottom() + 1 - belowStrip);
    return {QPoint(left, belowStrip), QSize(std::min(size.width(), workArea.width()), height)};
}
