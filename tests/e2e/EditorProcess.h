#pragma once

#include "VirtualDisplay.h"

#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <chrono>
#include <vector>

// The real corvanel program on a virtual display, worked from outside as a person would: mouse
// and keys through xdotool, windows found by their names. Points are in the coordinates of the
// editor window. Only the thread that made it may use it.
class EditorProcess {
public:
    explicit EditorProcess(const VirtualDisplay& Display) : Display(Display) {}
    // Ends the program if it still runs.
    ~EditorProcess();
    EditorProcess(const EditorProcess&) = delete;
    EditorProcess& operator=(const EditorProcess&) = delete;

    // Starts it with Arguments (the first names the bank file) on the X platform and waits until
    // its window is shown; raises std::runtime_error when it is not within a generous deadline.
    void Start(const QStringList& Arguments);
    bool Running() const { return Program.state() == QProcess::Running; }
    // Ends the program as the system ends it at shutdown (SIGTERM) and waits until it is gone.
    void Stop();

    // The editor window's id and its top left corner on the screen.
    const QString& Window() const { return WindowId; }
    QPoint Origin() const;

    // A visible window whose name matches the regular expression Pattern, once one is shown
    // within Timeout; empty when none is.
    QString WaitForWindow(const QString& Pattern, std::chrono::milliseconds Timeout) const;
    // True once no visible window matches Pattern, within Timeout.
    bool WaitUntilGone(const QString& Pattern, std::chrono::milliseconds Timeout) const;

    // The editor window as the screen shows it now.
    QImage Picture() const;
    // Waits until two pictures of the window taken a little apart are the same, so that what
    // the window has been asked to paint is on the screen; false when it keeps changing.
    bool WaitUntilSettled(std::chrono::milliseconds Timeout) const;

    void Click(QPoint At) const;
    // A left-button drag from From through the points of Path, released at the last one.
    void Drag(QPoint From, const std::vector<QPoint>& Path) const;
    // Gives Target the keyboard and types Text into it, or presses the xdotool key names Keys.
    void Type(const QString& Target, const QString& Text) const;
    void Key(const QString& Target, const QString& Keys) const;

    // Centres of the slot button 0 to 11 and of the action button 0 to 8 (Load Bank to Export
    // Patch), as the window lays them out with the built-in look.
    static QPoint SlotCentre(int Slot);
    static QPoint ActionCentre(int Row);

private:
    void MoveTo(QPoint At) const;

    const VirtualDisplay& Display;
    QProcess Program;
    QString WindowId;
};
