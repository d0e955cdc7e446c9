#pragma once

#include <QPoint>
#include <QRect>

// The pointer and the primary screen, behind one seam so that tests can place the pointer and
// choose the screen and work area. Only the window thread uses it.
class Screen {
public:
    virtual ~Screen() = default;

    virtual QPoint CursorPos() const = 0;
    virtual void SetCursorPos(QPoint position) = 0;
    // The whole primary screen.
    virtual QRect ScreenRect() const = 0;
    // The primary screen without task bars and docks.
    virtual QRect WorkArea() const = 0;

    // The process-wide instance: the desktop one unless a test installed another.
    static Screen& Current();
    // Installs Replacement (nullptr restores the desktop one) and returns the previous instance.
    // The caller keeps ownership of Replacement.
    static Screen* Install(Screen* replacement);
};

// The real pointer and the real primary screen.
class DesktopScreen : public Screen {
public:
    QPoint CursorPos() const override;
    void SetCursorPos(QPoint position) override;
    QRect ScreenRect() const override;
    QRect WorkArea() const override;
};

// Installs a screen for the lifetime of the guard and puts the previous one back afterwards.
class ScopedScreen {
public:
    explicit ScopedScreen(Screen& replacement) : Previous(Screen::Install(&replacement)) {}
    ~ScopedScreen() { Screen::Install(Previous); }
    ScopedScreen(const ScopedScreen&) = delete;
    ScopedScreen& operator=(const ScopedScreen&) = delete;

private:
    Screen* Previous;
};
