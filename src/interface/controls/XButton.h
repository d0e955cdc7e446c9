#pragma once

#include "interface/services/LookSettings.h"
#include "interface/controls/XControl.h"

#include <QString>
#include <optional>

// A flat owner-drawn button. With OnClick it is a push button; without, a switch that flips
// Active on every click.
class XButton : public XControl {
    Q_OBJECT

public:
    explicit XButton(QWidget* parent = nullptr);
    XButton(QWidget* parent, int left, int top);

    void Click() override;
    void DblClick() override;
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;

    // The rectangle the caption is cut to and whose background the caption paints.
    QRect InnerRect() const;

    QString Caption;
    bool Active = false;
    bool Highlighted = false;
    bool ParameterLook = false;
    TColor Color;
    TColor FontColor;
    // Set only while a right release is handled.
    bool RightRelease = false;
    // From the second press of a double-click to the next release.
    bool DoubleClickPending = false;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Space and Return press a focused button on their release, as a click would.
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    // A switch tells its parameter binder here that it flipped.
    virtual void SwitchChanged(bool newActive);

private:
    // The Space or Return press that landed here; its release presses the button.
    int ArmedKey = 0;
    // The switch state last painted; see paintEvent.
    std::optional<bool> PaintedActive;
};

// The release rule that buttons and section titles share: a right release, or the release after
// a double-click, clicks wherever the pointer is; the flags are cleared even when the click
// fails. Answers whether the release was handled as a click.
template <typename Control> bool ReleaseAsClick(Control& target, Qt::MouseButton button) {
    struct ClearFlags {
        Control& Target;
        ~ClearFlags() {
            Target.RightRelease = false;
            Target.DoubleClickPending = false;
        }
    } clear{target};
    target.RightRelease = button == Qt::RightButton;
    if (!target.RightRelease && !target.DoubleClickPending)
        return false;
    target.Click();
    return true;
}

// The double-click rule they share: arm one more click unless a release is already pending.
template <typename Control> void ArmDoubleClick(Control& target) {
    if (!target.RightRelease && !target.DoubleClickPending)
        target.DoubleClickPending = true;
}
