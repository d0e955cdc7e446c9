#pragma once

#include "VirtualDisplay.h"
#include "support/ProgramProcess.h"

#include <QImage>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <chrono>
#include <map>
#include <vector>

// The real corvanel program on a virtual display, worked from outside as a person would: mouse
// and keys through xdotool, windows found by their names. Points are in the coordinates of the
// editor window. Its output goes to the test's own.
class EditorProcess : public ProgramProcess {
public:
    explicit EditorProcess(const VirtualDisplay& display)
        : ProgramProcess(QStringLiteral("src/app/corvanel"), TOutput::Forwarded), Display(display) {
    }

    // Starts it with Arguments (the first names the bank file) on the X platform and waits until
    // its window is shown; raises std::runtime_error when it is not within a generous deadline.
    void Start(const QStringList& arguments, std::map<QString, QString> environment = {});

    // The editor window's id and its top left corner on the screen.
    const QString& Window() const { return WindowId; }
    QPoint Origin() const;

    // A visible window whose name matches the regular expression Pattern, once one is shown
    // within Timeout; empty when none is.
    QString WaitForWindow(const QString& pattern, std::chrono::milliseconds timeout) const;
    // True once no visible window matches Pattern, within Timeout.
    bool WaitUntilGone(const QString& pattern, std::chrono::milliseconds timeout) const;

    // The editor window as the screen shows it now.
    QImage Picture() const;
    // Waits until two pictures of the window taken a little apart are the same, so that what
    // the window has been asked to paint is on the screen; false when it keeps changing.
    bool WaitUntilSettled(std::chrono::milliseconds timeout) const;

    void Click(QPoint at) const;
    // A left-button drag from From through the points of Path, released at the last one.
    void Drag(QPoint from, const std::vector<QPoint>& path) const;
    // The same on the whole screen, for a drag from one window into another.
    void DragOnScreen(QPoint from, const std::vector<QPoint>& path) const;
    // A click at a point of the screen, whatever window is there.
    void ClickOnScreen(QPoint at) const;
    // Places the window Target with its top left corner at At on the screen and sizes it.
    void Place(const QString& target, QRect bounds) const;
    // Gives Target the keyboard and types Text into it, or presses the xdotool key names Keys.
    void Type(const QString& target, const QString& text) const;
    void Key(const QString& target, const QString& keys) const;

    // Centres of the slot button 0 to 11 and of the action button 0 to 8 (Load Bank to Export
    // Patch), as the window lays them out with the built-in look.
    static QPoint SlotCentre(int slot);
    static QPoint ActionCentre(int row);

private:
    void MoveTo(QPoint at) const;
    void MoveOnScreen(QPoint at) const;

    const VirtualDisplay& Display;
    QString WindowId;
};
