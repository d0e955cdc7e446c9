/*
 * Renders XButton to an image and sends it synthetic mouse events, then compares pixels, the
 * Active state and the callbacks with what each case expects. The paint test sets the button's
 * public fields before rendering and samples fixed points of a 75 by 16 button. The event tests
 * post straight to the widget without showing a window, so a release can be placed outside the
 * button's bounds. Where the order of flips matters, a subclass records the states passed to
 * SwitchChanged.
 */
#include "interface/controls/XButton.h"

#include "ControlTestSupport.h"
#include "support/ScriptedModal.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

struct PaintCase {
    const char* Name;
    bool Active;
    bool ParameterLook;
    bool Highlighted;
    QString Caption;
    TColor Frame; // expected at (0, 0)
    bool RingPainted;
    TColor Inner; // expected at the inner rectangle's corner
    TColor Text;
};

// Covers the frame, ring, inner area and text for combinations of the state fields. The over-wide
// caption must leave the sampled frame and corner pixels as they are for a short one.
TEST(XButtonPaint, FrameFillInnerAndTextFollowTheState) {
    const TLookSettings& look = LookSettings;
    const QString wide = QStringLiteral("A caption far wider than any button");
    // The table copies its colours out of LookSettings here, so the settings must stay unchanged
    // until the last case is rendered.
    const PaintCase cases[] = {
        {"inactive", false, false, false, "Load", look.FrameColor, false, look.WindowColor,
         look.FontColor},
        {"inactive highlighted", false, false, true, "Load", look.KnobColor, false,
         look.WindowColor, look.FontColor},
        {"inactive parameter", false, true, false, "On", look.FrameColor, false, look.WindowColor,
         look.EditColor},
        {"active", true, false, false, "Load", look.FontColor, true, look.FontColor,
         look.WindowColor},
        {"active parameter", true, true, false, "On", look.EditColor, true, look.EditColor,
         look.WindowColor},
        {"active parameter highlighted", true, true, true, "On", look.KnobColor, true,
         look.KnobColor, look.EditColor},
        {"empty caption", false, false, false, "", look.FrameColor, false, look.WindowColor,
         look.FontColor},
        {"caption wider than the button", false, false, false, wide, look.FrameColor, false,
         look.WindowColor, look.FontColor},
    };
    for (const PaintCase& c : cases) {
        SCOPED_TRACE(c.Name);
        XButton button;
        // At this size the last pixel is (74, 15), the ring runs through x = 1 and x = 73, and the
        // inner rectangle spans (2, 2) to (72, 13). The coordinates below depend on it.
        button.resize(75, 16);
        button.Caption = c.Caption;
        button.Active = c.Active;
        button.ParameterLook = c.ParameterLook;
        button.Highlighted = c.Highlighted;
        const QImage image = Render(button);
        EXPECT_EQ(image.pixelColor(0, 0), Look(c.Frame));
        EXPECT_EQ(image.pixelColor(74, 15), Look(c.Frame));
        // The ring between the frame and the inner rectangle is the parent's unless active.
        const QColor ring = c.RingPainted ? Look(c.Inner) : Untouched;
        EXPECT_EQ(image.pixelColor(1, 8), ring);
        EXPECT_EQ(image.pixelColor(73, 8), ring);
        EXPECT_EQ(image.pixelColor(2, 2), Look(c.Inner));
        EXPECT_EQ(image.pixelColor(72, 13), Look(c.Inner));
        if (!c.Caption.isEmpty()) {
            // Glyph positions depend on the font, so the check searches the inner rectangle for
            // one pixel of the exact text colour instead of sampling a fixed point.
            EXPECT_TRUE(ContainsColor(image, button.InnerRect(), Look(c.Text)));
        }
    }
}

class RecordingSwitch : public XButton {
public:
    using XButton::XButton;
    std::vector<bool> Flips;

protected:
    void SwitchChanged(bool newActive) override { Flips.push_back(newActive); }
};

TEST(XButtonEvents, RightReleaseFlipsASwitchWhereverItHappens) {
    RecordingSwitch button;
    button.resize(75, 16);
    int mouseUps = 0;
    button.OnMouseUp = [&](Qt::MouseButton, Qt::KeyboardModifiers, int, int) { ++mouseUps; };
    Press(button, Qt::RightButton, QPoint(10, 8));
    // Move assumes a held left button by default, so the right button has to be named for a
    // right-button drag.
    Move(button, QPoint(300, 200), {}, Qt::RightButton);
    Release(button, Qt::RightButton, QPoint(300, 200));
    EXPECT_TRUE(button.Active);
    EXPECT_EQ(button.Flips, std::vector<bool>{true});
    // The release that flips the switch is used up by the flip and does not reach OnMouseUp.
    EXPECT_EQ(mouseUps, 0);
    EXPECT_FALSE(button.RightRelease);
}

TEST(XButtonEvents, LeftReleaseOutsideIsNoClickAndMiddleReleaseOnlyReports) {
    XButton button;
    button.resize(75, 16);
    int mouseUps = 0;
    button.OnMouseUp = [&](Qt::MouseButton, Qt::KeyboardModifiers, int, int) { ++mouseUps; };
    Press(button, Qt::LeftButton, QPoint(10, 8));
    // x = 100 lies beyond the width of 75. The button stays inactive, yet the release is still
    // reported, which together with the middle release gives two.
    Release(button, Qt::LeftButton, QPoint(100, 8));
    Press(button, Qt::MiddleButton, QPoint(10, 8));
    Release(button, Qt::MiddleButton, QPoint(10, 8));
    EXPECT_FALSE(button.Active);
    EXPECT_EQ(mouseUps, 2);
}

// Qt's order for a double-click: press, release, double-click press, release.
void DoubleClick(QWidget& target) {
    Press(target, Qt::LeftButton, QPoint(10, 8));
    Release(target, Qt::LeftButton, QPoint(10, 8));
    DoubleClickPress(target, Qt::LeftButton, QPoint(10, 8));
    Release(target, Qt::LeftButton, QPoint(10, 8));
}

TEST(XButtonEvents, DoubleClickFlipsASwitchTwiceAndClicksAPushButtonTwice) {
    RecordingSwitch toggle;
    toggle.resize(75, 16);
    DoubleClick(toggle);
    EXPECT_FALSE(toggle.Active);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(toggle.Flips, (std::vector<bool>{true, false}));
    // The flag must not outlive the second release, or a later release would be taken for part of
    // this double-click.
    EXPECT_FALSE(toggle.DoubleClickPending);

    XButton push;
    push.resize(75, 16);
    int clicks = 0;
    int mouseUps = 0;
    push.OnClick = [&] { ++clicks; };
    push.OnMouseUp = [&](Qt::MouseButton, Qt::KeyboardModifiers, int, int) { ++mouseUps; };
    DoubleClick(push);
    EXPECT_EQ(clicks, 2);
    // The first release is an ordinary one; the second is taken by the armed click.
    EXPECT_EQ(mouseUps, 1);
    EXPECT_FALSE(push.Active);
}

// The exception thrown by OnClick must not leave the release handler: its text arrives in the
// modal's Messages, and both flags are reset although the click did not finish normally.
TEST(XButtonEvents, AFailingClickClearsTheFlagsAndReachesTheErrorDisplay) {
    ScriptedModal modal;
    XButton button;
    button.resize(75, 16);
    button.OnClick = [] { throw std::runtime_error("Port is busy"); };
    Press(button, Qt::RightButton, QPoint(10, 8));
    Release(button, Qt::RightButton, QPoint(10, 8));
    EXPECT_EQ(modal.Messages, QStringList{"Port is busy"});
    EXPECT_FALSE(button.RightRelease);
    EXPECT_FALSE(button.DoubleClickPending);
}

} // namespace
