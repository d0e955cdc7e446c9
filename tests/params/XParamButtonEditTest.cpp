/*
 * Checks the rows that bind a control to a stored value: switch, text field, slider and combo. A
 * test rebinds a row to a byte of Record, to Wide or to no field, acts through mouse, keys or
 * setters, and then looks at the stored value, the callback and what Host was told. Reading a
 * value into a row must not count as a change, while an edit stores, calls OnWrite and reports to
 * Host unless NoModify is set. XValueLocation, which carries the width of the bound field, is
 * tested separately.
 */
#include "BinderFixture.h"
#include "interface/controls/Painting.h"
#include "interface/params/XParamButton.h"
#include "interface/params/XParamCombo.h"
#include "interface/params/XParamEdit.h"
#include "interface/params/XParamSlider.h"
#include "interface/services/LookSettings.h"
#include "util/NumberText.h"

#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <initializer_list>
#include <stdexcept>
#include <vector>

namespace {

constexpr int SwitchOffset = 3;

// A switch on one byte in the middle of Record. Each OnWrite call is logged with the state it saw,
// so a test can check both the number of writes and their order.
class SwitchTest : public BinderFixture {
protected:
    SwitchTest() {
        Switch.OnValue = 1;
        Switch.Model = &Host;
        Switch.OnWrite = [this](XParamButton& binder) { Writes.push_back(binder.State); };
        // The look's half column is only computed when the look is read.
        Switch.resize(75, 16);
    }

    // The byte is set before the rebind because the switch takes its state from the field at that
    // moment.
    void BindAt(std::uint8_t stored) {
        Record[SwitchOffset] = stored;
        Switch.Rebind(Record[SwitchOffset]);
    }

    void Click() { ClickAt(Switch, Qt::LeftButton, QPoint(3, 3)); }

    // A child of Container, yet a member: members of the derived class are destroyed before those
    // of the base, so the switch has left its parent by the time Container deletes its children.
    XParamButton Switch{"Ensemble", &Container, 4, 4};
    std::vector<bool> Writes;
};

TEST_F(SwitchTest, AnyValueButOffReadsAsOnAndOnWritesOnValue) {
    // 5 is neither OnValue nor 0. It reads as on, but two clicks leave 1 and not 5, since
    // switching on writes OnValue. The rebind itself adds nothing to Writes.
    BindAt(5);
    EXPECT_TRUE(Switch.State);
    EXPECT_TRUE(Switch.Active);
    Click();
    EXPECT_EQ(Record[SwitchOffset], 0);
    EXPECT_FALSE(Switch.Active);
    Click();
    EXPECT_EQ(Record[SwitchOffset], 1);
    EXPECT_EQ(Writes, (std::vector<bool>{false, true}));
    EXPECT_EQ(Host.Reports, 2);
}

TEST_F(SwitchTest, RightReleaseSwitchesToo) {
    BindAt(0);
    Press(Switch, Qt::RightButton, QPoint(3, 3));
    // The release point lies far outside the 75 by 16 switch and still switches it.
    Release(Switch, Qt::RightButton, QPoint(300, 300));
    EXPECT_EQ(Record[SwitchOffset], 1);
}

TEST_F(SwitchTest, IncomingDataSwitchesOffOnlyForZero) {
    BindAt(0);
    // There is no threshold at 64: a data value of 1 switches on just as 127 does, and what gets
    // stored is OnValue, not the data.
    const std::pair<std::uint8_t, std::uint8_t> cases[] = {{64, 1}, {0, 0}, {1, 1}, {127, 1}};
    for (const auto& [Data, Stored] : cases) {
        Switch.ApplyControlChange(Data);
        EXPECT_EQ(Record[SwitchOffset], Stored) << int(Data);
        EXPECT_EQ(Switch.Active, Stored != 0) << int(Data);
    }
}

TEST_F(SwitchTest, FailingOnWriteStillShowsTheStoredState) {
    BindAt(0);
    // The value is stored, shown and reported even though the callback throws, and the exception
    // still reaches the caller. Otherwise the switch would show a state that differs from the
    // record.
    Switch.OnWrite = [](XParamButton&) { throw std::runtime_error("port gone"); };
    EXPECT_THROW(Switch.SetState(true), std::runtime_error);
    EXPECT_EQ(Record[SwitchOffset], 1);
    EXPECT_TRUE(Switch.Active);
    EXPECT_TRUE(Host.Modified);
}

TEST_F(SwitchTest, WideSwitchWritesTheWholeValue) {
    Switch.OnValue = -1;
    // A write of the low byte alone would leave 0x55555500 here instead of 0, and 0x000000FF
    // instead of -1 further down.
    Wide = 0x55555555;
    Switch.Rebind(Wide);
    EXPECT_TRUE(Switch.State) << "0x55555555 is not OffValue";
    Switch.SetState(false);
    EXPECT_EQ(Wide, 0);
    Switch.SetState(true);
    EXPECT_EQ(Wide, -1);
}

TEST_F(SwitchTest, WithoutValueLocationReadsOffAndWritesNothing) {
    Record.fill(7);
    Switch.Rebind(XValueLocation());
    EXPECT_FALSE(Switch.State);
    // The click still flips the state and calls OnWrite, so a switch without a field can act
    // through its callback alone.
    Click();
    EXPECT_TRUE(Switch.State);
    EXPECT_EQ(Writes, std::vector<bool>{true});
    for (std::uint8_t byte : Record)
        EXPECT_EQ(byte, 7);
}

// A location is made only from a field of one of the two stored types, never from an address, a
// read-only field or a field of another width.
static_assert(std::is_constructible_v<XValueLocation, std::uint8_t&>);
static_assert(std::is_constructible_v<XValueLocation, std::int32_t&>);
static_assert(!std::is_constructible_v<XValueLocation, std::uint8_t*>);
static_assert(!std::is_constructible_v<XValueLocation, void*>);
static_assert(!std::is_constructible_v<XValueLocation, std::nullptr_t>);
static_assert(!std::is_constructible_v<XValueLocation, const std::uint8_t&>);
// A temporary is gone at the end of its expression, and a location made from it would point at a
// dead byte.
static_assert(!std::is_constructible_v<XValueLocation, std::uint8_t&&>);
static_assert(!std::is_constructible_v<XValueLocation, std::int16_t&>);
// The same size as the 32-bit type that is accepted, but unsigned, so it is refused as well.
static_assert(!std::is_constructible_v<XValueLocation, std::uint32_t&>);
// The typed reference is stricter than the location: it takes only a field of its own type.
static_assert(!std::is_constructible_v<XValueRef<std::int32_t>, std::uint8_t&>);
static_assert(!std::is_constructible_v<XValueRef<std::uint8_t>, std::int32_t&>);

TEST(XValueLocation, ReadsAndStoresInTheWidthOfItsField) {
    // The neighbours act as guards: a store that reached beyond its own field could change Before,
    // After or the other value.
    struct {
        std::uint8_t Before = 0xEE;
        std::uint8_t Byte = 0xEE;
        std::int32_t Word = 0;
        std::uint8_t After = 0xEE;
    } record;
    const XValueLocation byte(record.Byte);
    const XValueLocation word(record.Word);
    word.Store(1000);
    EXPECT_EQ(word.Read(), 1000);
    // 0x1FF is 511; the byte keeps 0xFF, which reads back as 255 and not as -1.
    byte.Store(0x1FF);
    EXPECT_EQ(record.Byte, 0xFF) << "only the low byte";
    EXPECT_EQ(byte.Read(), 255) << "bytes are unsigned";
    EXPECT_EQ(record.Word, 1000);
    EXPECT_EQ(record.Before, 0xEE);
    EXPECT_EQ(record.After, 0xEE);
    word.Store(-2);
    EXPECT_EQ(word.Read(), -2);
    EXPECT_EQ(byte.ValueType(), ValueTypeByte);
    EXPECT_EQ(word.ValueType(), ValueTypeInt32);
}

// Without a field a location reads 0 and stores nothing, and keeps the width it was made for.
TEST(XValueLocation, WithoutFieldReadsZeroAndKeepsItsWidth) {
    const struct {
        XValueLocation Location;
        std::uint8_t ValueType;
    } cases[] = {{XValueLocation(), ValueTypeInt32},
                 {XValueRef<std::int32_t>(nullptr), ValueTypeInt32},
                 {XValueRef<std::uint8_t>(nullptr), ValueTypeByte}};
    for (const auto& testCase : cases) {
        EXPECT_TRUE(testCase.Location.Empty());
        // Store can be called on a const location because it changes the field, not the location.
        // Here there is no field, so the 5 goes nowhere and the read gives 0.
        testCase.Location.Store(5);
        EXPECT_EQ(testCase.Location.Read(), 0);
        EXPECT_EQ(testCase.Location.ValueType(), testCase.ValueType);
        EXPECT_EQ(testCase.Location.Address(), nullptr);
    }
}

// A patch name row as a window would configure it: OnRead puts the owner's text into the field
// without counting as a change, OnWrite stores the trimmed text.
class TextTest : public BinderFixture {
protected:
    TextTest() {
        Text.Model = &Host;
        Text.OnRead = [this](XParamEdit& binder) {
            // setText raises the same change signal as typing. With tracking left on, showing a
            // name would write it back and mark the bank as modified.
            binder.TrackChanges = false;
            binder.TextField().setText(Names[Current]);
            binder.TrackChanges = true;
        };
        Text.OnWrite = [this](XParamEdit& binder) {
            Names[Current] = TrimBlanks(binder.TextField().text());
            ++Writes;
        };
    }

    void Show(int index) {
        // Current has to be set first, since Rebind runs OnRead, which fetches Names[Current].
        Current = index;
        Text.Rebind(XValueLocation());
    }

    XParamEdit Text{&Container, "Patch Name", &Container, 4, 100, 306, 16, ""};
    QString Names[2] = {"Warm", "Bright"};
    int Current = 0;
    int Writes = 0;
};

TEST_F(TextTest, ReadingShowsTheTextWithoutMarkingTheBank) {
    Show(1);
    EXPECT_EQ(Text.TextField().text(), "Bright");
    EXPECT_FALSE(Host.Modified);
    EXPECT_EQ(Host.Reports, 0);
    EXPECT_EQ(Writes, 0);
}

TEST_F(TextTest, EveryKeystrokeStoresTheTrimmedText) {
    Show(0);
    QLineEdit& field = Text.TextField();
    field.setCursorPosition(0);
    // The field now holds a leading blank and the stored name does not. The keystroke counts as a
    // write and marks the bank although the trimmed name is unchanged.
    QTest::keyClick(&field, Qt::Key_Space);
    EXPECT_TRUE(Host.Modified);
    EXPECT_EQ(Writes, 1);
    EXPECT_EQ(Names[0], "Warm");
    // Moves to the end without selecting, so the three keys append and do not replace. They bring
    // the writes from 1 to 4.
    field.end(false);
    QTest::keyClicks(&field, "er ");
    EXPECT_EQ(Writes, 4);
    EXPECT_EQ(Names[0], "Warmer");

    // Clearing is a change as well, even though no key was pressed, and stores an empty name.
    field.clear();
    EXPECT_EQ(Names[0], "");
    EXPECT_EQ(Names[1], "Bright");
}

TEST_F(TextTest, ChangesAreIgnoredWhileTrackingIsOff) {
    Show(0);
    Text.TrackChanges = false;
    QTest::keyClicks(&Text.TextField(), "x");
    EXPECT_EQ(Writes, 0);
    EXPECT_FALSE(Host.Modified);
}

TEST_F(TextTest, EnteringTheFieldOtherThanByMouseSelectsTheWholeText) {
    Show(1);
    QLineEdit& field = Text.TextField();
    QLineEdit other(&Container);
    // Rows made after their container was shown stay hidden until shown.
    other.show();
    Text.CaptionLabel().show();
    field.show();
    Text.Frame().show();
    Container.activateWindow();
    // Without an active window no widget gets the keyboard focus, and the checks below would fail
    // for a reason unrelated to the row.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Container));
    const std::pair<Qt::FocusReason, QString> cases[] = {{Qt::TabFocusReason, "Bright"},
                                                         {Qt::OtherFocusReason, "Bright"},
                                                         {Qt::MouseFocusReason, ""}};
    for (const auto& [Reason, Selected] : cases) {
        // Taking the focus away and dropping the selection makes each round a real entry into the
        // field; a selection left from the round before would hide a missing one.
        other.setFocus();
        field.deselect();
        field.setFocus(Reason);
        ASSERT_TRUE(field.hasFocus()) << Reason;
        EXPECT_EQ(field.selectedText(), Selected) << Reason;
    }
}

TEST_F(TextTest, FrameIsOutlinedInTheFrameColourAndFilledLikeTheField) {
    QWidget& frame = Text.Frame();
    QImage image(frame.size(), QImage::Format_RGB32);
    image.fill(Qt::transparent);
    frame.render(&image);
    const QColor outline = ToQColor(LookSettings.FrameColor);
    const int right = frame.width() - 1;
    const int bottom = frame.height() - 1;
    // The corners and two edge points show the outline, and the points one pixel further in show
    // the fill, so the outline is exactly one pixel wide at those corners.
    for (const QPoint at : {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom),
                            QPoint(right, bottom), QPoint(right / 2, 0), QPoint(0, bottom / 2)})
        EXPECT_EQ(image.pixelColor(at), outline) << at.x() << "," << at.y();
    for (const QPoint at : {QPoint(1, 1), QPoint(right - 1, bottom - 1)})
        EXPECT_EQ(image.pixelColor(at), ToQColor(LookSettings.WindowColor))
            << at.x() << "," << at.y();
    EXPECT_EQ(Text.TextField().palette().color(QPalette::Base), ToQColor(LookSettings.WindowColor));
    EXPECT_EQ(Text.TextField().palette().color(QPalette::Text), ToQColor(LookSettings.EditColor));
    EXPECT_EQ(Text.TextField().font(), ControlFont(LookSettings.FontSize, true));
    // The line edit draws no border of its own; the outline comes from the separate frame widget
    // around it.
    EXPECT_FALSE(Text.TextField().hasFrame());
}

TEST_F(TextTest, RowLayout) {
    const QLineEdit& field = Text.TextField();
    // The field sits 4 pixels in from either side of the frame and 1 pixel in from its top and
    // bottom: 4 + 4 = 8, 306 - 8 = 298 and 16 - 2 = 14. Under a caption 15 pixels high it would
    // start at 117 and the frame at 116.
    EXPECT_EQ(field.geometry(), QRect(8, 100 + Text.CaptionLabel().height() + 2, 298, 14));
    EXPECT_EQ(Text.Frame().geometry(), QRect(4, field.y() - 1, 306, 16));
    EXPECT_EQ(Text.CaptionLabel().y(), 100);
}

// One row of each kind.
class RowAnswersTest : public BinderFixture {
protected:
    XParamSlider Knob{&Container,
                      "Tone",
                      &Container,
                      0,
                      0,
                      0,
                      127,
                      XParamSlider::KnobBound,
                      XParamSlider::KnobBound,
                      ""};
    XParamCombo List{&Container, "Octave", &Container, 0,     40,  "a\nb",
                     false,      "",       nullptr,    false, true};
    XParamButton Switch{"On", &Container, 0, 80};
    XParamEdit Text{&Container, "Name", &Container, 0, 100, 100, 16, ""};
};

TEST_F(RowAnswersTest, UndoListsKeepOneEntryPerValueAndEmptyOnRebind) {
    Knob.Rebind(Record[0]);
    List.Rebind(Record[0]);
    // The value does not change between the two calls, so the second one adds no entry.
    Knob.PushUndo();
    Knob.PushUndo();
    List.PushUndo();
    List.PushUndo();
    EXPECT_EQ(Knob.UndoList.Size(), 1u);
    EXPECT_EQ(List.UndoList.Size(), 1u);

    // Record[8] holds 0 just as Record[0] does, so it is the rebind that empties the lists and not
    // a different value.
    Knob.Rebind(Record[8]);
    List.Rebind(Record[8]);
    EXPECT_TRUE(Knob.UndoList.Empty()) << "undo never crosses to another record";
    EXPECT_TRUE(List.UndoList.Empty());
    Knob.Undo();
    List.Undo();
    EXPECT_FALSE(Host.Modified) << "an empty undo marks nothing";
}

// Device settings change without counting as a change of the bank, however often.
TEST_F(BinderFixture, NoModifyKeepsTheBankUnmodified) {
    XParamSlider knob(&Container, "Delay", &Container, 0, 0, 0, 1000, XParamSlider::KnobBound,
                      XParamSlider::KnobBound, "");
    XParamCombo list(&Container, "Channel", &Container, 0, 40, "1\n2", false, "", nullptr, false,
                     true);
    XParamButton onOff("On", &Container, 0, 80);
    XParamEdit text(&Container, "Name", &Container, 0, 100, 100, 16, "");
    knob.NoModify = list.NoModify = onOff.NoModify = text.NoModify = true;
    knob.Model = list.Model = onOff.Model = text.Model = &Host;
    // The element type is spelled out because the four pointers differ in type and a plain braced
    // list could not deduce a common one. The empty location leaves each row without a field to
    // store in.
    for (IBinder* binder : std::initializer_list<IBinder*>{&knob, &list, &onOff, &text})
        binder->Rebind(XValueLocation());

    // The second round repeats the values of knob, list and switch. The text takes the round
    // number because setText with an unchanged text raises no change signal.
    for (int round = 0; round < 2; ++round) {
        knob.SetValue(500);
        list.SetValue(1);
        onOff.SetState(true);
        text.TextField().setText(QString::number(round));
    }
    EXPECT_FALSE(Host.Modified);
    EXPECT_EQ(Host.Reports, 0);

    knob.NoModify = false;
    // The knob already stands at 500, so this call separates setting a value from changing it:
    // setting alone is enough to report.
    knob.SetValue(500);
    EXPECT_TRUE(Host.Modified) << "an unchanged value still marks the bank";
    EXPECT_EQ(Host.Reports, 1);
}

} // namespace
