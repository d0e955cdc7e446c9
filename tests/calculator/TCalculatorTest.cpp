#include "calculator/TCalculator.h"

#include "calculator/OpenCalculator.h"
#include "editor/model/XMulti.h"
#include "interface/FakeScreen.h"
#include "interface/LookSettings.h"
#include "interface/Modal.h"
#include "interface/ScriptedModal.h"
#include "interface/controls/Painting.h"
#include "interface/controls/XEdit.h"
#include "interface/params/XParamSlider.h"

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

QString Display(TCalculator& Calculator) {
    return Calculator.Label(QStringLiteral("DisplayLabel"))->Face;
}

void Press(TCalculator& Calculator, const char* Key) {
    QTest::mousePress(Calculator.Label(QString::fromLatin1(Key)), Qt::LeftButton);
}

void Release(TCalculator& Calculator, const char* Key) {
    QTest::mouseRelease(Calculator.Label(QString::fromLatin1(Key)), Qt::LeftButton);
}

// A calculator on screen, outside any modal loop, so that a test drives it event by event.
struct ShownCalculator : TCalculator {
    explicit ShownCalculator(double StartValue = 0) : TCalculator(StartValue) { show(); }
    bool Open() const { return isVisible(); }
};

TEST(Calculator, EnterShowsTheResultAndASecondEnterAccepts) {
    ShownCalculator Calculator;
    QTest::keyClicks(&Calculator, QStringLiteral("2+3"));
    QTest::keyClick(&Calculator, Qt::Key_Return);
    EXPECT_TRUE(Calculator.Open());
    EXPECT_EQ(Display(Calculator), QStringLiteral("5."));
    QTest::keyClick(&Calculator, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_FALSE(Calculator.Open());
    EXPECT_EQ(Calculator.result(), QDialog::Accepted);
    EXPECT_EQ(Calculator.Result(), 5);
}

TEST(Calculator, EscapeWhileTypingClearsThenCancels) {
    ShownCalculator Calculator(8);
    QTest::keyClicks(&Calculator, QStringLiteral("42"));
    QTest::keyClick(&Calculator, Qt::Key_Escape);
    EXPECT_TRUE(Calculator.Open());
    EXPECT_EQ(Display(Calculator), QStringLiteral("0."));
    QTest::keyClick(&Calculator, Qt::Key_Escape);
    EXPECT_FALSE(Calculator.Open());
    EXPECT_EQ(Calculator.result(), QDialog::Rejected);
}

// Alt+X must not also reach the character handling as "x", the reciprocal key.
TEST(Calculator, AltXAcceptsTheValue) {
    ShownCalculator Calculator;
    QTest::keyClicks(&Calculator, QStringLiteral("4"));
    QTest::keyClick(&Calculator, Qt::Key_X, Qt::AltModifier);
    EXPECT_EQ(Calculator.result(), QDialog::Accepted);
    EXPECT_EQ(Calculator.Result(), 4);
}

TEST(Calculator, DeleteAndCtrlYClearOnlyWithTheirExactModifiers) {
    const struct {
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        const char* Display;
    } Cases[] = {
        {Qt::Key_Delete, Qt::NoModifier, "0."},
        {Qt::Key_Delete, Qt::ShiftModifier | Qt::ControlModifier, "0."},
        {Qt::Key_Y, Qt::ControlModifier, "0."},
        {Qt::Key_Y, Qt::ControlModifier | Qt::ShiftModifier, "2. +"},
    };
    for (const auto& Case : Cases) {
        ShownCalculator Calculator;
        QTest::keyClicks(&Calculator, QStringLiteral("2+"));
        QTest::keyClick(&Calculator, Case.Key, Case.Modifiers);
        EXPECT_EQ(Display(Calculator), QString::fromLatin1(Case.Display))
            << Case.Key << " " << Case.Modifiers.toInt();
        EXPECT_TRUE(Calculator.Open());
    }
}

TEST(Calculator, OkKeyEvaluatesAtThePressAndAcceptsAtTheClick) {
    ShownCalculator Calculator;
    QTest::keyClicks(&Calculator, QStringLiteral("2*3"));
    Press(Calculator, "OKButton");
    EXPECT_EQ(Display(Calculator), QStringLiteral("6."));
    EXPECT_TRUE(Calculator.Label(QStringLiteral("OKButton"))->Pressed());
    EXPECT_TRUE(Calculator.Open());
    Release(Calculator, "OKButton");
    EXPECT_EQ(Calculator.result(), QDialog::Accepted);
    EXPECT_EQ(Calculator.Result(), 6);
    EXPECT_FALSE(Calculator.Label(QStringLiteral("OKButton"))->Pressed());
}

TEST(Calculator, CancelKeyClearsAWaitingExpressionFirst) {
    ShownCalculator Calculator;
    QTest::keyClicks(&Calculator, QStringLiteral("2*3"));
    QTest::mouseClick(Calculator.Label(QStringLiteral("CancelButton")), Qt::LeftButton);
    EXPECT_TRUE(Calculator.Open());
    EXPECT_EQ(Display(Calculator), QStringLiteral("0."));
    EXPECT_EQ(Calculator.LitKey(), Calculator.Label(QStringLiteral("ClearButton")));
    QTest::mouseClick(Calculator.Label(QStringLiteral("CancelButton")), Qt::LeftButton);
    EXPECT_EQ(Calculator.result(), QDialog::Rejected);
}

TEST(Calculator, KeysArePressedUntilReleased) {
    ShownCalculator Calculator;
    TCalcLabel* Seven = Calculator.Label(QStringLiteral("Button7"));
    Press(Calculator, "Button7");
    EXPECT_EQ(Display(Calculator), QStringLiteral("7."));
    EXPECT_TRUE(Seven->Pressed());
    Release(Calculator, "Button7");
    EXPECT_FALSE(Seven->Pressed());

    // A key typed on the keyboard lights its key until any key is released.
    QTest::keyPress(&Calculator, Qt::Key_Slash, Qt::NoModifier);
    EXPECT_EQ(Calculator.LitKey(), Calculator.Label(QStringLiteral("DivButton")));
    EXPECT_TRUE(Calculator.LitKey()->Pressed());
    QTest::keyRelease(&Calculator, Qt::Key_Slash, Qt::NoModifier);
    EXPECT_EQ(Calculator.LitKey(), nullptr);
    EXPECT_FALSE(Calculator.Label(QStringLiteral("DivButton"))->Pressed());

    // The second press of a double click is a press too.
    const QPoint Two = Calculator.Label(QStringLiteral("Button2"))->geometry().center();
    QTest::mouseDClick(Calculator.windowHandle(), Qt::LeftButton, {}, Two);
    EXPECT_EQ(Display(Calculator), QStringLiteral("22. /"));
}

TEST(Calculator, CopiesAndPastesThroughTheClipboard) {
    const struct {
        Qt::Key Key;
        Qt::KeyboardModifier Modifier;
    } CopyKeys[] = {{Qt::Key_C, Qt::ControlModifier}, {Qt::Key_Insert, Qt::ControlModifier}},
      PasteKeys[] = {{Qt::Key_V, Qt::ControlModifier}, {Qt::Key_Insert, Qt::ShiftModifier}};
    for (int Index = 0; Index < 2; ++Index) {
        ShownCalculator Calculator;
        QTest::keyClicks(&Calculator, QStringLiteral("2+"));
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(&Calculator, CopyKeys[Index].Key, CopyKeys[Index].Modifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("2. +"));

        QGuiApplication::clipboard()->setText(QStringLiteral(" 12.5 "));
        QTest::keyClick(&Calculator, PasteKeys[Index].Key, PasteKeys[Index].Modifier);
        EXPECT_EQ(Display(Calculator), QStringLiteral("12.5 +"));
        QTest::keyClick(&Calculator, Qt::Key_Return);
        EXPECT_EQ(Display(Calculator), QStringLiteral("14.5"));
    }
}

TEST(Calculator, LayoutScalesWithTheLook) {
    const struct {
        int Scale;
        QSize Window;
        QRect Equal;
        QRect Display;
        int KeyPixels;
    } Cases[] = {
        {100, QSize(205, 265), QRect(166, 170, 33, 57), QRect(26, 6, 159, 17), 13},
        {150, QSize(307, 397), QRect(249, 255, 49, 85), QRect(39, 9, 238, 25), 19},
    };
    const int Saved = LookSettings.Scale;
    for (const auto& Case : Cases) {
        LookSettings.Scale = Case.Scale;
        TCalculator Calculator(0);
        EXPECT_EQ(Calculator.size(), Case.Window);
        EXPECT_EQ(Calculator.Label(QStringLiteral("EqualButton"))->geometry(), Case.Equal);
        EXPECT_EQ(Calculator.Label(QStringLiteral("DisplayLabel"))->geometry(), Case.Display);
        EXPECT_EQ(Calculator.Label(QStringLiteral("Button7"))->font().pixelSize(), Case.KeyPixels);
        EXPECT_EQ(Calculator.Label(QStringLiteral("RootButton"))->font().pixelSize(), 13);
        EXPECT_EQ(Calculator.Label(QStringLiteral("BackButton"))->Face, QStringLiteral("\u2190"));
    }
    LookSettings.Scale = Saved;
}

TEST(Calculator, PaintsFramesAndThePressedKey) {
    ShownCalculator Calculator;
    Press(Calculator, "Button7");
    QImage Image(Calculator.size(), QImage::Format_RGB32);
    Calculator.render(&Image);
    const QColor Window = ToQColor(LookSettings.WindowColor);
    const QColor Frame = ToQColor(LookSettings.FrameColor);
    const QColor Edit = ToQColor(LookSettings.EditColor);
    const struct {
        QPoint At;
        QColor Color;
    } Pixels[] = {
        {{0, 0}, Window},   {{204, 264}, Window}, {{1, 1}, Frame},     {{203, 263}, Frame},
        {{2, 2}, Window},   {{6, 6}, Frame},      {{198, 34}, Frame},  {{33, 13}, Window},
        {{86, 106}, Frame}, {{118, 130}, Frame},  {{88, 108}, Window}, {{46, 106}, Frame},
        {{48, 108}, Edit},  {{166, 226}, Frame},  {{5, 41}, Window},
    };
    for (const auto& Pixel : Pixels)
        EXPECT_EQ(QColor(Image.pixel(Pixel.At)), Pixel.Color)
            << Pixel.At.x() << "," << Pixel.At.y();
}

TEST(Calculator, DragsByItsBackgroundOnly) {
    ShownCalculator Calculator;
    Calculator.move(100, 100);
    const QPoint Start = Calculator.pos();
    QTest::mousePress(&Calculator, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    QMouseEvent Move(QEvent::MouseMove, QPointF(23, 13), Calculator.mapToGlobal(QPointF(23, 13)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Calculator, &Move);
    QTest::mouseRelease(&Calculator, Qt::LeftButton, Qt::NoModifier, QPoint(23, 13));
    EXPECT_EQ(Calculator.pos(), Start + QPoint(20, 10));

    // A press with Ctrl, or on the display, does not start a drag.
    const QPoint Moved = Calculator.pos();
    for (QWidget* Target : {static_cast<QWidget*>(&Calculator), Calculator.DisplayPanel()}) {
        const Qt::KeyboardModifier Modifier =
            Target == &Calculator ? Qt::ControlModifier : Qt::NoModifier;
        QTest::mousePress(Target, Qt::LeftButton, Modifier, QPoint(2, 2));
        QMouseEvent Drag(QEvent::MouseMove, QPointF(30, 30), Target->mapToGlobal(QPointF(30, 30)),
                         Qt::NoButton, Qt::LeftButton, Modifier);
        QApplication::sendEvent(Target, &Drag);
        QTest::mouseRelease(Target, Qt::LeftButton, Modifier, QPoint(30, 30));
        EXPECT_EQ(Calculator.pos(), Moved);
    }
}

TEST(CalculatorPlacement, StaysInsideTheWorkArea) {
    const QSize Size(205, 265);
    const struct {
        QPoint Corner;
        QRect WorkArea;
        QPoint Expected;
    } Cases[] = {
        {{500, 300}, {0, 0, 1920, 1040}, {500, 300}},
        {{1715, 775}, {0, 0, 1920, 1040}, {1715, 775}},
        {{1716, 300}, {0, 0, 1920, 1040}, {1715, 300}},
        {{500, 776}, {0, 0, 1920, 1040}, {500, 775}},
        // The right edge is held to the work area's width even when the area starts at 40.
        {{1700, 300}, {40, 0, 1880, 1040}, {1675, 300}},
        {{500, 900}, {0, 30, 1920, 1010}, {500, 775}},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(CalculatorPosition(Case.Corner, Size, Case.WorkArea), Case.Expected);
}

// Drives every calculator that OpenCalculator runs with Script instead of a modal loop.
class ScriptedCalculator {
public:
    explicit ScriptedCalculator(std::function<void(TCalculator&)> Script)
        : previous(TCalculator::ModalRunner) {
        TCalculator::ModalRunner = [this, Script](TCalculator& Calculator) {
            Runs++;
            Position = Calculator.pos();
            StartDisplay = Display(Calculator);
            Calculator.show();
            Script(Calculator);
            return Calculator.result();
        };
    }
    ~ScriptedCalculator() { TCalculator::ModalRunner = previous; }

    int Runs = 0;
    QPoint Position;
    QString StartDisplay;

private:
    std::function<int(TCalculator&)> previous;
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
        Field.OnValueEntered = [this](float Value) { Entered = Value; };
        Field.ShowValue(OwnerValue);
    }
    InstalledFakeScreen Screen{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)};
    QWidget Window;
    XEdit Field{&Window};
    float OwnerValue = 10;
    std::optional<float> Entered;
};

void Type(TCalculator& Calculator, const char* Keys) {
    QTest::keyClicks(&Calculator, QString::fromLatin1(Keys));
}

TEST(OpenCalculator, OkHandsTheRoundedResultToTheOwner) {
    const struct {
        const char* Keys;
        std::optional<float> Entered;
        const char* FieldText;
    } Cases[] = {
        {"F21/3=", 0.0f, "0"},  {"200=", 127.0f, "127"},      {"63.5=", 64.0f, "64"},
        {"62.5=", 62.0f, "62"}, {"2*5=", std::nullopt, "10"},
    };
    for (const auto& Case : Cases) {
        FieldFixture Fixture;
        ScriptedCalculator Script([&](TCalculator& Calculator) {
            Type(Calculator, Case.Keys);
            QTest::keyClick(&Calculator, Qt::Key_Return);
        });
        OpenCalculator(Fixture.Field);
        EXPECT_EQ(Script.StartDisplay, QStringLiteral("10.")) << Case.Keys;
        EXPECT_EQ(Fixture.Entered, Case.Entered) << Case.Keys;
        EXPECT_EQ(Fixture.Field.text(), QString::fromLatin1(Case.FieldText)) << Case.Keys;
        EXPECT_EQ(Fixture.Field.selectedText(), Fixture.Field.text()) << Case.Keys;
        EXPECT_EQ(Fixture.Window.focusWidget(), &Fixture.Field) << Case.Keys;
    }
}

TEST(OpenCalculator, StartsAtTheFieldsValueAndCancelLeavesItAlone) {
    FieldFixture Fixture;
    Fixture.Field.Hexadecimal = true;
    Fixture.Field.setText(QStringLiteral(" 1F "));
    ScriptedCalculator Script(
        [](TCalculator& Calculator) { QTest::keyClick(&Calculator, Qt::Key_Escape); });
    OpenCalculator(Fixture.Field);
    EXPECT_EQ(Script.StartDisplay, QStringLiteral("31."));
    EXPECT_EQ(Fixture.Field.text(), QStringLiteral(" 1F "));
    EXPECT_FALSE(Fixture.Entered);
    EXPECT_EQ(Fixture.Field.selectedText(), Fixture.Field.text());
    // The field's corner: window (300, 200) + field right edge 73 and top 19.
    EXPECT_EQ(Script.Position, QPoint(373, 219));
}

TEST(OpenCalculator, HexadecimalResultGoesBackAsHexadecimal) {
    FieldFixture Fixture;
    Fixture.Field.Hexadecimal = true;
    Fixture.Field.setText(QStringLiteral("1F"));
    ScriptedCalculator Script([](TCalculator& Calculator) { Type(Calculator, "+1=="); });
    OpenCalculator(Fixture.Field);
    EXPECT_EQ(Fixture.Entered, 32.0f);
    EXPECT_EQ(Fixture.Field.text(), QStringLiteral("20"));
}

TEST(OpenCalculator, BadHexadecimalTextRaisesAndShowsNoCalculator) {
    FieldFixture Fixture;
    Fixture.Field.Hexadecimal = true;
    Fixture.Field.setText(QStringLiteral("XY"));
    ScriptedCalculator Script([](TCalculator&) {});
    try {
        OpenCalculator(Fixture.Field);
        FAIL() << "no error";
    } catch (const std::runtime_error& Error) {
        EXPECT_STREQ(Error.what(), "'$XY' is not a valid integer value");
    }
    EXPECT_EQ(Script.Runs, 0);
    EXPECT_EQ(Fixture.Field.text(), QStringLiteral("XY"));
    EXPECT_EQ(Fixture.Field.selectedText(), QStringLiteral("XY"));
    EXPECT_EQ(Fixture.Window.focusWidget(), &Fixture.Field);
}

TEST(OpenCalculator, DecimalTextThatDoesNotReadStartsAtZero) {
    FieldFixture Fixture;
    Fixture.Field.setText(QStringLiteral("$1F"));
    ScriptedCalculator Script(
        [](TCalculator& Calculator) { QTest::keyClick(&Calculator, Qt::Key_Escape); });
    OpenCalculator(Fixture.Field);
    EXPECT_EQ(Script.StartDisplay, QStringLiteral("0."));
}

TEST(OpenCalculator, BesideAFieldAtTheRightEdgeOfTheScreen) {
    FieldFixture Fixture;
    Fixture.Window.move(1850, 900);
    ScriptedCalculator Script(
        [](TCalculator& Calculator) { QTest::keyClick(&Calculator, Qt::Key_Escape); });
    OpenCalculator(Fixture.Field);
    EXPECT_EQ(Script.Position, QPoint(1920 - 205, 1040 - 265));
}

// A knob row of 0..127 over one byte of a record, in a shown window, with the calculator
// opened through the desktop seam.
struct SliderFixture {
    SliderFixture() {
        InstallCalculator();
        Container.resize(400, 300);
        Container.show();
        Slider.ValueType = ValueTypeByte;
        Slider.Offset = 1;
        Slider.OnWrite = [this](XParamSlider& Binder) { Writes.push_back(Binder.Value); };
        Record[1] = 40;
        Slider.Rebind(Record.data(), &Multi);
    }
    QPoint FieldPoint() const {
        const XEdit& Field = Slider.NumericField();
        return Field.mapTo(&Container, Field.rect().center());
    }

    InstalledFakeScreen Screen;
    QWidget Container;
    XMulti Multi;
    std::array<std::uint8_t, 4> Record{};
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
    SliderFixture Fixture;
    ScriptedCalculator Script([](TCalculator& Calculator) { Type(Calculator, "*3.2=="); });
    QTest::mouseDClick(Fixture.Container.windowHandle(), Qt::LeftButton, {}, Fixture.FieldPoint());
    ASSERT_EQ(Script.Runs, 1);
    EXPECT_EQ(Script.StartDisplay, QStringLiteral("40."));
    // 40 * 3.2 = 128 is clamped to the field's 127.
    EXPECT_EQ(Fixture.Slider.Value, 127);
    EXPECT_EQ(Fixture.Record[1], 127);
    EXPECT_EQ(Fixture.Writes, std::vector<float>{127});
    EXPECT_TRUE(Fixture.Multi.Modified);
    ASSERT_EQ(Fixture.Slider.UndoList.Size(), 1u);
    EXPECT_EQ(Fixture.Slider.UndoList.Top(), 40);
}

TEST(OpenCalculator, SingleClickOpensOnATouchScreen) {
    const bool Saved = LookSettings.TouchScreen;
    LookSettings.TouchScreen = true;
    {
        SliderFixture Fixture;
        ScriptedCalculator Script([](TCalculator& Calculator) { Type(Calculator, "F1/64=="); });
        QTest::mouseClick(Fixture.Container.windowHandle(), Qt::LeftButton, {},
                          Fixture.FieldPoint());
        EXPECT_EQ(Script.Runs, 1);
        // 40 / 64 = 0.625 goes on with one decimal as 0.6, which the field makes a whole 1.
        EXPECT_EQ(Fixture.Slider.Value, 1);
        EXPECT_EQ(Fixture.Slider.NumericField().text(), QStringLiteral("1"));
    }
    LookSettings.TouchScreen = Saved;
}

TEST(OpenCalculator, InstalledAsTheDesktopCalculator) {
    InstallCalculator();
    FieldFixture Fixture;
    ScriptedCalculator Script([](TCalculator& Calculator) { Type(Calculator, "7="); });
    DesktopModal().RunCalculator(Fixture.Field);
    EXPECT_EQ(Script.Runs, 1);
    EXPECT_EQ(Fixture.Entered, 7.0f);
}

// Alt+C in the field goes through the modal seam and the real modal loop; the loop's first
// round runs the keys, so nothing waits on time.
TEST(OpenCalculator, AltCInTheFieldRunsTheModalWindow) {
    ScriptedModal Answers;
    Answers.OnCalculator = [](XEdit& Field) { OpenCalculator(Field); };
    FieldFixture Fixture;
    Fixture.Window.show();
    Fixture.Field.setFocus();
    bool Modal = false;
    QTimer::singleShot(0, [&] {
        auto* Calculator = Fixture.Window.findChild<TCalculator*>();
        if (!Calculator)
            return;
        Modal = QApplication::activeModalWidget() == Calculator;
        Type(*Calculator, "+5");
        QTest::keyClick(Calculator, Qt::Key_Return);
        QTest::keyClick(Calculator, Qt::Key_Return);
        if (Calculator->isVisible())
            Calculator->reject();
    });
    QTest::keyClick(&Fixture.Field, Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(Answers.CalculatorEdits, std::vector<XEdit*>{&Fixture.Field});
    EXPECT_TRUE(Modal);
    EXPECT_EQ(Fixture.Entered, 15.0f);
    EXPECT_EQ(Fixture.Field.text(), QStringLiteral("15"));
    EXPECT_TRUE(Answers.Messages.isEmpty()) << Answers.Messages.join(u'|').toStdString();
}

} // namespace
