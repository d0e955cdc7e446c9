/*
 * Checks how labels and section titles paint and click, and where the keyboard focus goes when a
 * control or the empty part of a scroll box is clicked. The paint tests render a control alone and
 * compare pixels with cells computed from its own font. The focus tests start with a text field
 * holding the focus in an active window, then click inside the row container with
 * LookSettings.Shortcuts off or on; LookGuard puts the global settings back afterwards.
 */
#include "interface/controls/XLabel.h"

#include "ControlTestSupport.h"
#include "interface/controls/XButton.h"
#include "interface/controls/XScrollBox.h"
#include "interface/controls/XSection.h"
#include "interface/controls/XSlider.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Every pixel is the label's colour except inside the cells where text stands.
void ExpectOnlyTextIn(const QImage& image, const std::vector<QRect>& cells, QColor back,
                      QColor fore) {
    // Each cell must hold some text colour first; otherwise a label that painted no text would
    // pass the background check below.
    for (const QRect& cell : cells)
        EXPECT_TRUE(ContainsColor(image, cell, fore)) << cell.x();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            bool inCell = false;
            for (const QRect& cell : cells)
                inCell = inCell || cell.contains(x, y);
            if (!inCell) {
                // ASSERT leaves the function at the first wrong pixel, so one misplaced text does
                // not report hundreds of failures.
                ASSERT_EQ(image.pixelColor(x, y), back) << x << "," << y;
            }
        }
    }
}

TEST(XLabelPaint, TabSplitsTheCaptionIntoTextAndARightAlignedTail) {
    XLabel label;
    label.resize(120, 14);
    const QFontMetrics metrics(label.font());
    struct Case {
        QString Caption;
        std::uint8_t Alignment;
        QString Main;
        QString Tail;
    };
    const Case cases[] = {
        {"Volume\t127", XLabel::AlignLeft, "Volume", "127"},
        {"Volume\t127", XLabel::AlignCenter, "Volume", "127"},
        {"\t127", XLabel::AlignLeft, "", "127"},
        {"Credits", XLabel::AlignRight, "Credits", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Caption.toStdString());
        label.Caption = c.Caption;
        label.Alignment = c.Alignment;
        const int y = (14 - metrics.height()) / 2;
        const int mainWidth = metrics.horizontalAdvance(c.Main);
        // With a text 40 wide in the 120 wide label, left starts at 1, right at 78 and centred at
        // 40. Right-aligned text so ends at column 117, two pixels short of the edge.
        const int mainX = c.Alignment == XLabel::AlignLeft    ? 1
                          : c.Alignment == XLabel::AlignRight ? 120 - 1 - mainWidth - 1
                                                              : (120 - mainWidth) / 2;
        const int tailWidth = metrics.horizontalAdvance(c.Tail);
        std::vector<QRect> cells;
        // An empty text gets no cell, since ExpectOnlyTextIn would look for ink in it and fail.
        if (!c.Main.isEmpty())
            cells.push_back(QRect(mainX, y, mainWidth, metrics.height()));
        // The tail keeps to the right edge whatever Alignment says; that applies to the main text
        // alone.
        if (!c.Tail.isEmpty())
            cells.push_back(QRect(120 - 1 - tailWidth - 1, y, tailWidth, metrics.height()));
        ExpectOnlyTextIn(Render(label), cells, Look(LookSettings.WindowColor),
                         Look(LookSettings.FontColor));
    }
}

TEST(XSectionTest, PaintsInTheSectionColoursAndClicksOnARightRelease) {
    XSection section;
    section.Caption = QStringLiteral(" Strings");
    const QImage image = Render(section);
    EXPECT_EQ(image.pixelColor(0, 0), Look(LookSettings.SectionColor));
    EXPECT_TRUE(ContainsColor(image, section.rect(), Look(LookSettings.WindowColor)));

    int clicks = 0;
    section.OnClick = [&] { ++clicks; };
    Press(section, Qt::RightButton, QPoint(5, 5));
    // Released far from the press at x 5 and still counted: the section does not compare the two
    // positions.
    Release(section, Qt::RightButton, QPoint(500, 5));
    EXPECT_EQ(clicks, 1);
    Press(section, Qt::LeftButton, QPoint(5, 5));
    Release(section, Qt::LeftButton, QPoint(5, 5));
    // Qt sends a double-click event in place of the second press, so its release has to count as a
    // click as well. With the right and left clicks before it that makes 3.
    DoubleClickPress(section, Qt::LeftButton, QPoint(5, 5));
    Release(section, Qt::LeftButton, QPoint(5, 5));
    EXPECT_EQ(clicks, 3);
}

// A shown window with a text field that holds the focus, and a row container.
struct FocusWindow {
    // Declared first so that it is destroyed last: Field and Rows then leave their parent before
    // it would delete its children, which here are members and not heap objects.
    QWidget Window;
    QLineEdit Field{&Window};
    XScrollBox Rows{&Window};

    FocusWindow() {
        Window.resize(400, 300);
        Field.setGeometry(0, 0, 100, 20);
        Rows.setGeometry(0, 30, 400, 270);
        EXPECT_TRUE(ShowActive(Window));
        // Comes after the window is active, because hasFocus stays false in an inactive one.
        Field.setFocus();
    }
};

TEST(FocusOnClick, ShortcutsDecideWhetherAClickedControlHandsTheFocusToItsContainer) {
    using Factory = std::function<std::unique_ptr<QWidget>(QWidget*)>;
    const std::vector<std::pair<const char*, Factory>> controls = {
        {"button", [](QWidget* p) { return std::make_unique<XButton>(p, 0, 0); }},
        {"label", [](QWidget* p) { return std::make_unique<XLabel>(p, 0, 0); }},
        {"section", [](QWidget* p) { return std::make_unique<XSection>(p, 0, 0); }},
        {"knob", [](QWidget* p) { return std::make_unique<XSlider>(p, 0, 0); }},
    };
    for (bool shortcuts : {false, true}) {
        for (const auto& [name, make] : controls) {
            SCOPED_TRACE(std::string(name) + (shortcuts ? " with Shortcuts" : " without"));
            // Made anew in every pass, so each case starts from the saved settings.
            LookGuard look;
            LookSettings.Shortcuts = shortcuts;
            FocusWindow window;
            // Declared after window, so the control is gone before its parent Rows.
            std::unique_ptr<QWidget> control = make(&window.Rows);
            control->resize(50, 16);
            // A child added to a window already shown stays hidden until it is shown itself.
            control->show();
            ASSERT_TRUE(window.Field.hasFocus());
            Press(*control, Qt::LeftButton, QPoint(3, 3));
            Release(*control, Qt::LeftButton, QPoint(3, 3));
            // With Shortcuts the focus goes to the container and not to the clicked control;
            // without them the text field keeps it.
            EXPECT_EQ(window.Rows.hasFocus(), shortcuts);
            EXPECT_EQ(window.Field.hasFocus(), !shortcuts);
        }
    }
}

TEST(XScrollBoxTest, AClickOnTheEmptyAreaTakesTheFocusWithShortcuts) {
    LookGuard look;
    LookSettings.Shortcuts = true;
    FocusWindow window;
    int clicks = 0;
    window.Rows.OnClick = [&] { ++clicks; };
    // Rows has no children here, so the point hits the box itself.
    Press(window.Rows, Qt::LeftButton, QPoint(200, 100));
    Release(window.Rows, Qt::LeftButton, QPoint(200, 100));
    EXPECT_TRUE(window.Rows.hasFocus());
    EXPECT_EQ(clicks, 1);
}

} // namespace
