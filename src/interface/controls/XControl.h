#pragma once

#include <QWidget>
#include <functional>

// Mouse events of the controls: the button, the modifier keys, and the point in the control's
// own pixels (outside it while the button that was pressed inside is held).
using XMouseEvent =
    std::function<void(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)>;

// The base of the windowless controls: a light child widget that paints only what it draws and
// leaves the rest to its parent's background. It turns Qt's mouse events into the sequence the
// controls are written for: a press, a click after a left press and release inside the control,
// a double click at the second press of a left double-click (whose release is no click), then
// the release. Exceptions from the handlers go to the top-level error display.
class XControl : public QWidget {
public:
    explicit XControl(QWidget* parent = nullptr);
    XControl(QWidget* parent, int left, int top);

    virtual void Click();
    virtual void DblClick();
    virtual void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    virtual void MouseMove(Qt::KeyboardModifiers shift, int x, int y);
    virtual void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

    std::function<void()> OnClick;
    std::function<void()> OnDblClick;
    XMouseEvent OnMouseDown;
    XMouseEvent OnMouseUp;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // A left press landed inside; its release inside completes a click.
    bool ClickStarted = false;
};
