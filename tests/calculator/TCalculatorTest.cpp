/*
 * Tests the pop-up calculator on its own and then as the tool that fills in a number field. The
 * Calculator tests show the dialog without a modal loop, feed it keys and mouse events, and read
 * its display label and dialog result. The OpenCalculator tests start from a field: its text
 * becomes the start value, a script plays the user in place of the modal loop, and the accepted
 * result is rounded, clamped and handed to the field's owner. The last test runs the real modal
 * loop. Changes to the shared look settings and to the modal runner have to be undone before the
 * next test.
 */
#include "calculator/TCalculator.h"

#include "calculator/OpenCalculator.h"
#include "interface/controls/Painting.h"
#include "interface/controls/XEdit.h"
#include "interface/params/XParamSlider.h"
#include "interface/services/LookSettings.h"
#include "interface/services/Modal.h"
#include "support/CountingModelHost.h"
#include "support/FakeScreen.h"
#include "support/ScriptedModal.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <array>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>

namespace {

QString Display(TCalculator& calculator) {
    return calculator.Label(QStringLiteral("DisplayLabel"))->Face;
}

// Leaves the key held down, so that a test can look at the calculator between press and release.
// Keys are found by the label's name, not by the character on them.
void Press(TCalculator& calculator, const char* key) {
    QTest::mousePress(calculator.Label(QString::fromLatin1(key)), Qt::LeftButton);
}

void Release(TCalculator& calculator, const char* key) {
    QTest::mouseRelease(calculator.Label(QString::fromLatin1(key)), Qt::LeftButton);
}

// A calculator on screen, outside any modal loop, so that a test drives it event by event.
struct ShownCalculator : TCalculator {
    explicit ShownCalculator(double startValue = 0) : TCalculator(startValue) { show(); }
    bool Open() const { return isVisible(); }
};

TEST(Calculator, EnterShowsTheResultAndASecondEnterAccepts) {
    ShownCalculator calculator;
    QTest::keyClicks(&calculator, QStringLiteral("2+3"));
    // With a sum waiting, Return only works it out and the window stays open. With nothing
    // waiting, the next Enter accepts; it is sent as the keypad's key so that both Enter keys are
    // covered.
    QTest::keyClick(&calculator, Qt::Key_Return);
    EXPECT_TRUE(calculator.Open());
    EXPECT_EQ(Display(calculator), QStringLiteral("5."));
    QTest::keyClick(&calculator, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_FALSE(calculator.Open());
    EXPECT_EQ(calculator.result(), QDialog::Accepted);
    EXPECT_EQ(calculator.Result(), 5);
}

TEST(Calculator, EscapeWhileTypingClearsThenCancels) {
    // The start value 8 shows that the first Escape clears to 0 and does not go back to the value
    // the calculator opened with.
    ShownCalculator calculator(8);
    QTest::keyClicks(&calculator, QStringLiteral("42"));
    QTest::keyClick(&calculator, Qt::Key_Escape);
    EXPECT_TRUE(calculator.Open());
    EXPECT_EQ(Display(calculator), QStringLiteral("0."));
    QTest::keyClick(&calculator, Qt::Key_Escape);
    EXPECT_FALSE(calculator.Open());
    EXPECT_EQ(calculator.result(), QDialog::Rejected);
}

// Alt+X must not also reach the character handling as "x", the reciprocal key.
TEST(Calculator, AltXAcceptsTheValue) {
    ShownCalculator calculator;
    QTest::keyClicks(&calculator, QStringLiteral("4"));
    QTest::keyClick(&calculator, Qt::Key_X, Qt::AltModifier);
    EXPECT_EQ(calculator.result(), QDialog::Accepted);
    // Had the "x" been handled as well, the result would be 1 / 4 = 0.25.
    EXPECT_EQ(calculator.Result(), 4);
}

TEST(Calculator, DeleteAndCtrlYClearOnlyWithTheirExactModifiers) {
    // Delete clears alone and with Ctrl+Shift, and Ctrl+Y clears alone. Ctrl+Shift+Y must leave
    // the waiting "2. +" as it was.
    const struct {
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        const char* Display;
    } cases[] = {
        {Qt::Key_Delete, Qt::NoModifier, "0."},
        {Qt::Key_Delete, Qt::ShiftModifier | Qt::ControlModifier, "0."},
        {Qt::Key_Y, Qt::ControlModifier, "0."},
        {Qt::Key_Y, Qt::ControlModifier | Qt::ShiftModifier, "2. +"},
    };
    for (const auto& testCase : cases) {
        ShownCalculator calculator;
        QTest::keyClicks(&calculator, QStringLiteral("2+"));
        QTest::keyClick(&calculator, testCase.Key, testCase.Modifiers);
        EXPECT_EQ(Display(calculator), QString::fromLatin1(testCase.Display))
            << testCase.Key << " " << testCase.Modifiers.toInt();
        EXPECT_TRUE(calculator.Open());
    }
}

TEST(Calculator, OkKeyEvaluatesAtThePressAndAcceptsAtTheClick) {
    ShownCalculator calculator;
    QTest::keyClicks(&calculator, QStringLiteral("2*3"));
    // The press works out 2*3 but must not close the window; accepting waits for the release.
    Press(calculator, "OKButton");
    EXPECT_EQ(Display(calculator), QStringLiteral("6."));
    EXPECT_TRUE(calculator.Label(QStringLiteral("OKButton"))->Pressed());
    EXPECT_TRUE(calculator.Open());
    Release(calculator, "OKButton");
    EXPECT_EQ(calculator.result(), QDialog::Accepted);
    EXPECT_EQ(calculator.Result(), 6);
    EXPECT_FALSE(calculator.Label(QStringLiteral("OKButton"))->Pressed());
}

TEST(Calculator, CancelKeyClearsAWaitingExpressionFirst) {
    ShownCalculator calculator;
    QTest::keyClicks(&calculator, QStringLiteral("2*3"));
    QTest::mouseClick(calculator.Label(QStringLiteral("CancelButton")), Qt::LeftButton);
    EXPECT_TRUE(calculator.Open());
    EXPECT_EQ(Display(calculator), QStringLiteral("0."));
    // The Cancel key acted as a clear, so the Clear key is the one lit.
    EXPECT_EQ(calculator.LitKey(), calculator.Label(QStringLiteral("ClearButton")));
    QTest::mouseClick(calculator.Label(QStringLiteral("CancelButton")), Qt::LeftButton);
    EXPECT_EQ(calculator.result(), QDialog::Rejected);
}

TEST(Calculator, KeysArePressedUntilReleased) {
    ShownCalculator calculator;
    TCalcLabel* seven = calculator.Label(QStringLiteral("Button7"));
    Press(calculator, "Button7");
    EXPECT_EQ(Display(calculator), QStringLiteral("7."));
    EXPECT_TRUE(seven->Pressed());
    Release(calculator, "Button7");
    EXPECT_FALSE(seven->Pressed());

    // A key typed on the keyboard lights its key until any key is released.
    QTest::keyPress(&calculator, Qt::Key_Slash, Qt::NoModifier);
    EXPECT_EQ(calculator.LitKey(), calculator.Label(QStringLiteral("DivButton")));
    EXPECT_TRUE(calculator.LitKey()->Pressed());
    QTest::keyRelease(&calculator, Qt::Key_Slash, Qt::NoModifier);
    EXPECT_EQ(calculator.LitKey(), nullptr);
    EXPECT_FALSE(calculator.Label(QStringLiteral("DivButton"))->Pressed());

    // The second press of a double click is a press too.
    const QPoint two = calculator.Label(QStringLiteral("Button2"))->geometry().center();
    // Sent to the window instead of the label, so that the clicks pass through Qt's own routing
    // and double-click handling.
    QTest::mouseDClick(calculator.windowHandle(), Qt::LeftButton, {}, two);
    EXPECT_EQ(Display(calculator), QStringLiteral("22. /"));
}

TEST(Calculator, CopiesAndPastesThroughTheClipboard) {
    const struct {
        Qt::Key Key;
        Qt::KeyboardModifier Modifier;
    } copyKeys[] = {{Qt::Key_C, Qt::ControlModifier}, {Qt::Key_Insert, Qt::ControlModifier}},
      pasteKeys[] = {{Qt::Key_V, Qt::ControlModifier}, {Qt::Key_Insert, Qt::ShiftModifier}};
    // Each round pairs the copy and paste keys of the same index: Ctrl+C with Ctrl+V, then
    // Ctrl+Insert with Shift+Insert.
    for (int index = 0; index < 2; ++index) {
        ShownCalculator calculator;
        QTest::keyClicks(&calculator, QStringLiteral("2+"));
        // Emptied first, so that text left by the earlier round cannot pass for a copy.
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(&calculator, copyKeys[index].Key, copyKeys[index].Modifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("2. +"));

        // The spaces are ignored, and the pasted number takes the place of the 2 on display while
        // the addition keeps its first operand: 2 + 12.5 = 14.5.
        QGuiApplication::clipboard()->setText(QStringLiteral(" 12.5 "));
        QTest::keyClick(&calculator, pasteKeys[index].Key, pasteKeys[index].Modifier);
        EXPECT_EQ(Display(calculator), QStringLiteral("12.5 +"));
        QTest::keyClick(&calculator, Qt::Key_Return);
        EXPECT_EQ(Display(calculator), QStringLiteral("14.5"));
    }
}

TEST(Calculator, LayoutScalesWithTheLook) {
    // Scaled sizes are cut down to whole pixels: at 150 the window is 205 * 1.5 = 307.5, so 307
    // wide, and a key's 13 pixel font becomes 19.5, so 19.
    const struct {
        int Scale;
        QSize Window;
        QRect Equal;
        QRect Display;
        int KeyPixels;
    } cases[] = {
        {100, QSize(205, 265), QRect(166, 170, 33, 57), QRect(26, 6, 159, 17), 13},
        {150, QSize(307, 397), QRect(249, 255, 49, 85), QRect(39, 9, 238, 25), 19},
    };
    // The settings are shared by the whole test program, so the scale is put back at the end.
    const int saved = LookSettings.Scale;
    for (const auto& testCase : cases) {
        LookSettings.Scale = testCase.Scale;
        TCalculator calculator(0);
        EXPECT_EQ(calculator.size(), testCase.Window);
        EXPECT_EQ(calculator.Label(QStringLiteral("EqualButton"))->geometry(), testCase.Equal);
        EXPECT_EQ(calculator.Label(QStringLiteral("DisplayLabel"))->geometry(), testCase.Display);
        EXPECT_EQ(calculator.Label(QStringLiteral("Button7"))->font().pixelSize(),
                  testCase.KeyPixels);
        // This key's font stays at 13 pixels at both scales, unlike that of the number keys.
        EXPECT_EQ(calculator.Label(QStringLiteral("RootButton"))->font().pixelSize(), 13);
        EXPECT_EQ(calculator.Label(QStringLiteral("BackButton"))->Face, QStringLiteral("\u2190"));
    }
    LookSettings.Scale = saved;
}

TEST(Calculator, PaintsFramesAndThePressedKey) {
    ShownCalculator calculator;
    // Not released before the rendering, so that the picture holds one pressed key among the
    // others.
    Press(calculator, "Button7");
    QImage image(calculator.size(), QImage::Format_RGB32);
    calculator.render(&image);
    const QColor window = ToQColor(LookSettings.WindowColor);
    const QColor frame = ToQColor(LookSettings.FrameColor);
    const QColor edit = ToQColor(LookSettings.EditColor);
    // In a window of 205 by 265 the last pixel is (204, 264). The outermost ring has the window
    // colour and the frame lies one pixel inside it. Two pixels in from a key's frame corner, (48,
    // 108) has the edit colour of the pressed key, while (88, 108) still has the window colour.
    const struct {
        QPoint At;
        QColor Color;
    } pixels[] = {
        {{0, 0}, window},   {{204, 264}, window}, {{1, 1}, frame},     {{203, 263}, frame},
        {{2, 2}, window},   {{6, 6}, frame},      {{198, 34}, frame},  {{33, 13}, window},
        {{86, 106}, frame}, {{118, 130}, frame},  {{88, 108}, window}, {{46, 106}, frame},
        {{48, 108}, edit},  {{166, 226}, frame},  {{5, 41}, window},
    };
    for (const auto& pixel : pixels)
        EXPECT_EQ(QColor(image.pixel(pixel.At)), pixel.Color)
            << pixel.At.x() << "," << pixel.At.y();
}

TEST(Calculator, DragsByItsBackgroundOnly) {
    ShownCalculator calculator;
    calculator.move(100, 100);
    // Read back after the move, so the test compares with the place the window really got.
    const QPoint start = calculator.pos();
    QTest::mousePress(&calculator, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    // Built by hand so that the move carries the left button as held. From (3, 3) to (23, 13) the
    // pointer goes 20 right and 10 down, and the window must follow by as much.
    QMouseEvent move(QEvent::MouseMove, QPointF(23, 13), calculator.mapToGlobal(QPointF(23, 13)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&calculator, &move);
    QTest::mouseRelease(&calculator, Qt::LeftButton, Qt::NoModifier, QPoint(23, 13));
    EXPECT_EQ(calculator.pos(), start + QPoint(20, 10));

    // A press with Ctrl, or on the display, does not start a drag.
    const QPoint moved = calculator.pos();
    // The background is pressed with Ctrl, the display without a modifier, so each round has a
    // single reason for not dragging.
    for (QWidget* target : {static_cast<QWidget*>(&calculator), calculator.DisplayPanel()}) {
        const Qt::KeyboardModifier modifier =
            target == &calculator ? Qt::ControlModifier : Qt::NoModifier;
        QTest::mousePress(target, Qt::LeftButton, modifier, QPoint(2, 2));
        QMouseEvent drag(QEvent::MouseMove, QPointF(30, 30), target->mapToGlobal(QPointF(30, 30)),
                         Qt::NoButton, Qt::LeftButton, modifier);
        QApplication::sendEvent(target, &drag);
        QTest::mouseRelease(target, Qt::LeftButton, modifier, QPoint(30, 30));
        EXPECT_EQ(calculator.pos(), moved);
    }
}

TEST(CalculatorPlacement, StaysInsideTheWorkArea) {
    const QSize size(205, 265);
    // A calculator of 205 by 265 in an area of 1920 by 1040 can start at 1920 - 205 = 1715 and
    // 1040 - 265 = 775 at most. The rows lie inside that limit, on it and one pixel past it. In
    // the last row the area runs from 30 to 1040, so the lowest top is 775 again.
    const struct {
        QPoint Corner;
        QRect WorkArea;
        QPoint Expected;
    } cases[] = {
        {{500, 300}, {0, 0, 1920, 1040}, {500, 300}},
        {{1715, 775}, {0, 0, 1920, 1040}, {1715, 775}},
        {{1716, 300}, {0, 0, 1920, 1040}, {1715, 300}},
        {{500, 776}, {0, 0, 1920, 1040}, {500, 775}},
        // The right edge is held to the work area's width even when the area starts at 40.
        {{1700, 300}, {40, 0, 1880, 1040}, {1675, 300}},
        {{500, 900}, {0, 30, 1920, 1010}, {500, 775}},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(CalculatorPosition(testCase.Corner, size, testCase.WorkArea), testCase.Expected);
}

// Drives every calculator that OpenCalculator runs with Script instead of a modal loop.
class ScriptedCalculator {
public:
    // The old runner is saved before the new one replaces it, and the destructor puts it back. The
    // new runner holds a pointer to this object, so the object must stay in place for as long as
    // calculators are opened.
    explicit ScriptedCalculator(std::function<void(TCalculator&)> script)
        : Previous(TCalculator::ModalRunner) {
        TCalculator::ModalRunner = [this, script](TCalculator& calculator) {
            Runs++;
            // Position and display are noted before the window is shown and before the script
            // types, so they are what OpenCalculator itself set up.
            Position = calculator.pos();
            StartDisplay = Display(calculator);
            calculator.show();
            script(calculator);
            // Takes the place of the value a modal loop would return. If the script neither
            // accepts nor rejects, this is the dialog's initial result, which equals Rejected.
            return calculator.result();
        };
    }
    ~ScriptedCalculator() { TCalculator::ModalRunner = Previous; }

    int Runs = 0;
    QPoint Position;
    QString StartDisplay;

private:
    std::function<int(TCalculator&)> Previous;
};

// A field in a window at a known place on a fake screen, with a stand-in owner.
struct FieldFixture {
    FieldFixture() {
        Window.move(300, 200);
        Window.resize(400, 300);
        Field.setGeometry(10, 20, 64, 14);
        Field.Min = 0;
        Field.Max = 127;
        Field.OwnerValue = [this] { return OwnerValue; };
        // Only records the value; OwnerValue stays 10. An empty Entered therefore means that the
        // owner was never told of a new value.
        Field.OnValueEntered = [this](float value) { Entered = value; };
        Field.ShowValue(OwnerValue);
    }
    // Members are built from the top down, so the fake screen is in place before the window and
    // the field exist.
    InstalledFakeScreen Screen{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)};
    QWidget Window;
    // A child of Window that is not on the heap. Being declared after it, the field is destroyed
    // first and leaves its parent, so Window does not try to delete it.
    XEdit Field{&Window};
    float OwnerValue = 10;
    std::optional<float> Entered;
};

void Type(TCalculator& calculator, const char* keys) {
    QTest::keyClicks(&calculator, QString::fromLatin1(keys));
}

TEST(OpenCalculator, OkHandsTheRoundedResultToTheOwner) {
    // 200 is clamped to the field's maximum of 127. 63.5 becomes 64 and 62.5 becomes 62, since
    // halves go to the even neighbour. 2*5 gives the 10 the owner already has, so nothing is
    // entered.
    const struct {
        const char* Keys;
        std::optional<float> Entered;
        const char* FieldText;
    } cases[] = {
        {"F21/3=", 0.0f, "0"},
        {"200=", 127.0f, "127"},
        {"63.5=", 64.0f, "64"},
        {"62.5=", 62.0f, "62"},
        {"2*5=", std::nullopt, "10"},
        // Infinity minus infinity fails and leaves 0; infinity itself is clamped.
        {"1000000000000000******-=", 0.0f, "0"},
        {"1000000000000000*****=", 127.0f, "127"},
    };
    for (const auto& testCase : cases) {
        FieldFixture fixture;
        ScriptedCalculator script([&](TCalculator& calculator) {
            Type(calculator, testCase.Keys);
            // An = with an expression waiting only shows its result, and this Return then accepts
            // it.
            QTest::keyClick(&calculator, Qt::Key_Return);
        });
        OpenCalculator(fixture.Field);
        EXPECT_EQ(script.StartDisplay, QStringLiteral("10.")) << testCase.Keys;
        EXPECT_EQ(fixture.Entered, testCase.Entered) << testCase.Keys;
        EXPECT_EQ(fixture.Field.text(), QString::fromLatin1(testCase.FieldText)) << testCase.Keys;
        // The field comes back with its whole text selected and with the focus, so that the user
        // can type over it at once.
        EXPECT_EQ(fixture.Field.selectedText(), fixture.Field.text()) << testCase.Keys;
        EXPECT_EQ(fixture.Window.focusWidget(), &fixture.Field) << testCase.Keys;
    }
}

TEST(OpenCalculator, StartsAtTheFieldsValueAndCancelLeavesItAlone) {
    FieldFixture fixture;
    fixture.Field.Hexadecimal = true;
    // Hexadecimal 1F is 31. The owner's value is 10, so the display below also shows that the
    // start comes from the field's text. The spaces must survive the cancel.
    fixture.Field.setText(QStringLiteral(" 1F "));
    ScriptedCalculator script(
        [](TCalculator& calculator) { QTest::keyClick(&calculator, Qt::Key_Escape); });
    OpenCalculator(fixture.Field);
    EXPECT_EQ(script.StartDisplay, QStringLiteral("31."));
    EXPECT_EQ(fixture.Field.text(), QStringLiteral(" 1F "));
    EXPECT_FALSE(fixture.Entered);
    EXPECT_EQ(fixture.Field.selectedText(), fixture.Field.text());
    // The field's corner: window (300, 200) + field right edge 73 and top 19.
    EXPECT_EQ(script.Position, QPoint(373, 219));
}

TEST(OpenCalculator, HexadecimalResultGoesBackAsHexadecimal) {
    FieldFixture fixture;
    fixture.Field.Hexadecimal = true;
    fixture.Field.setText(QStringLiteral("1F"));
    // The first = works out 31 + 1 = 32 and the second accepts it; 32 is written back as
    // hexadecimal 20.
    ScriptedCalculator script([](TCalculator& calculator) { Type(calculator, "+1=="); });
    OpenCalculator(fixture.Field);
    EXPECT_EQ(fixture.Entered, 32.0f);
    EXPECT_EQ(fixture.Field.text(), QStringLiteral("20"));
}

TEST(OpenCalculator, BadHexadecimalTextRaisesAndShowsNoCalculator) {
    FieldFixture fixture;
    fixture.Field.Hexadecimal = true;
    fixture.Field.setText(QStringLiteral("XY"));
    ScriptedCalculator script([](TCalculator&) {});
    // The text is read before any calculator runs, so the error must come with Runs still 0. The
    // field is left with its text selected and focused, just as after a normal close.
    try {
        OpenCalculator(fixture.Field);
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "'$XY' is not a valid integer value");
    }
    EXPECT_EQ(script.Runs, 0);
    EXPECT_EQ(fixture.Field.text(), QStringLiteral("XY"));
    EXPECT_EQ(fixture.Field.selectedText(), QStringLiteral("XY"));
    EXPECT_EQ(fixture.Window.focusWidget(), &fixture.Field);
}

TEST(OpenCalculator, DecimalTextThatDoesNotReadStartsAtZero) {
    FieldFixture fixture;
    // The field is not hexadecimal here, so the text is no number; unlike bad hexadecimal text it
    // raises nothing.
    fixture.Field.setText(QStringLiteral("$1F"));
    ScriptedCalculator script(
        [](TCalculator& calculator) { QTest::keyClick(&calculator, Qt::Key_Escape); });
    OpenCalculator(fixture.Field);
    EXPECT_EQ(script.StartDisplay, QStringLiteral("0."));
}

TEST(OpenCalculator, BesideAFieldAtTheRightEdgeOfTheScreen) {
    FieldFixture fixture;
    // The field's corner would be at 1850 + 73 = 1923 and 900 + 19 = 919, past the limit both
    // ways, so the calculator is pushed back to the edges of the work area.
    fixture.Window.move(1850, 900);
    ScriptedCalculator script(
        [](TCalculator& calculator) { QTest::keyClick(&calculator, Qt::Key_Escape); });
    OpenCalculator(fixture.Field);
    EXPECT_EQ(script.Position, QPoint(1920 - 205, 1040 - 265));
}

// A knob row of 0..127 over one byte of a record, in a shown window, with the calculator
// opened through the desktop seam.
struct SliderFixture {
    SliderFixture() {
        // Makes the desktop's calculator call reach OpenCalculator, so that a click on the field
        // opens the calculator.
        InstallCalculator();
        Container.resize(400, 300);
        Container.show();
        Slider.OnWrite = [this](XParamSlider& binder) { Writes.push_back(binder.Value); };
        // Set before Rebind, so the row starts at 40, and Writes holds only what a test causes.
        Record[1] = 40;
        Slider.Model = &Multi;
        Slider.Rebind(Record[1]);
    }
    // Clicks are sent to the window that holds the container, so the middle of the field is given
    // in the container's coordinates.
    QPoint FieldPoint() const {
        const XEdit& field = Slider.NumericField();
        return field.mapTo(&Container, field.rect().center());
    }

    InstalledFakeScreen Screen;
    QWidget Container;
    CountingModelHost Multi;
    std::array<std::uint8_t, 4> Record{};
    // Declared after Container, its parent, so that it is destroyed before it.
    XParamSlider Slider{&Container,
                        "Tone",
                        &Container,
                        4,
                        4,
                        0,
                        127,
                        XParamSlider::KnobBound,
                        XParamSlider::KnobBound,
                        ""};
    std::vector<float> Writes;
};

TEST(OpenCalculator, DoubleClickOnTheFieldSendsTheResultToTheBinder) {
    SliderFixture fixture;
    ScriptedCalculator script([](TCalculator& calculator) { Type(calculator, "*3.2=="); });
    QTest::mouseDClick(fixture.Container.windowHandle(), Qt::LeftButton, {}, fixture.FieldPoint());
    ASSERT_EQ(script.Runs, 1);
    EXPECT_EQ(script.StartDisplay, QStringLiteral("40."));
    // 40 * 3.2 = 128 is clamped to the field's 127.
    EXPECT_EQ(fixture.Slider.Value, 127);
    EXPECT_EQ(fixture.Record[1], 127);
    // Exactly one write, already clamped: the 128 never reaches the record.
    EXPECT_EQ(fixture.Writes, std::vector<float>{127});
    EXPECT_TRUE(fixture.Multi.Modified);
    ASSERT_EQ(fixture.Slider.UndoList.Size(), 1u);
    // The undo entry holds the value from before the calculator was used.
    EXPECT_EQ(fixture.Slider.UndoList.Top(), 40);
}

TEST(OpenCalculator, SingleClickOpensOnATouchScreen) {
    const bool saved = LookSettings.TouchScreen;
    // The flag covers the whole life of the fixture: the inner block destroys the fixture before
    // the flag is put back.
    LookSettings.TouchScreen = true;
    {
        SliderFixture fixture;
        // The first = shows the quotient and the second accepts it.
        ScriptedCalculator script([](TCalculator& calculator) { Type(calculator, "F1/64=="); });
        QTest::mouseClick(fixture.Container.windowHandle(), Qt::LeftButton, {},
                          fixture.FieldPoint());
        EXPECT_EQ(script.Runs, 1);
        // 40 / 64 = 0.625 goes on with one decimal as 0.6, which the field makes a whole 1.
        EXPECT_EQ(fixture.Slider.Value, 1);
        EXPECT_EQ(fixture.Slider.NumericField().text(), QStringLiteral("1"));
    }
    LookSettings.TouchScreen = saved;
}

TEST(OpenCalculator, InstalledAsTheDesktopCalculator) {
    InstallCalculator();
    FieldFixture fixture;
    // With no operation waiting, a single = accepts the number.
    ScriptedCalculator script([](TCalculator& calculator) { Type(calculator, "7="); });
    // Goes through the desktop's modal service instead of calling OpenCalculator, which shows that
    // InstallCalculator connected the two.
    DesktopModal().RunCalculator(fixture.Field);
    EXPECT_EQ(script.Runs, 1);
    EXPECT_EQ(fixture.Entered, 7.0f);
}

// Alt+C in the field goes through the modal seam and the real modal loop; the loop's first
// round runs the keys, so nothing waits on time.
TEST(OpenCalculator, AltCInTheFieldRunsTheModalWindow) {
    // No ScriptedCalculator here, so the calculator runs in its normal modal loop; this object
    // only catches the field's request and passes it on to OpenCalculator.
    ScriptedModal answers;
    answers.OnCalculator = [](XEdit& field) { OpenCalculator(field); };
    FieldFixture fixture;
    fixture.Window.show();
    fixture.Field.setFocus();
    bool modal = false;
    // Queued before the key is sent, because the key click does not return until the modal loop
    // ends. The timer fires inside that loop.
    QTimer::singleShot(0, [&] {
        auto* calculator = fixture.Window.findChild<TCalculator*>();
        if (!calculator)
            return;
        modal = QApplication::activeModalWidget() == calculator;
        Type(*calculator, "+5");
        // The first Return works out 10 + 5 and the second accepts the 15.
        QTest::keyClick(calculator, Qt::Key_Return);
        QTest::keyClick(calculator, Qt::Key_Return);
        // If the keys did not close the calculator, it is rejected here, so that the test fails on
        // its checks instead of hanging in the modal loop.
        if (calculator->isVisible())
            calculator->reject();
    });
    QTest::keyClick(&fixture.Field, Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(answers.CalculatorEdits, std::vector<XEdit*>{&fixture.Field});
    EXPECT_TRUE(modal);
    EXPECT_EQ(fixture.Entered, 15.0f);
    EXPECT_EQ(fixture.Field.text(), QStringLiteral("15"));
    EXPECT_TRUE(answers.Messages.isEmpty()) << answers.Messages.join(u'|').toStdString();
}

} // namespace
