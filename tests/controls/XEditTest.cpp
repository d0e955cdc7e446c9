/*
 * Tests XEdit, a line edit for numbers, along the path its text takes. Typed, pasted and
 * input-method text passes a character filter; ParseValue turns the field's text into a rounded,
 * clamped number or throws; ShowValue writes a number back. On Enter or loss of focus the field
 * parses itself and reports a changed value through OnValueEntered, while OwnerValue supplies the
 * value to return to after an error. setText bypasses the filter, so the tests use it to plant
 * texts that could not be typed.
 */
#include "interface/controls/XEdit.h"

#include "ControlTestSupport.h"
#include "support/ScriptedModal.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <variant>

namespace {

struct KeyCase {
    const char* Name;
    QString Text;
    int SelectFrom; // -1: no selection, caret at the end
    int SelectLength;
    double Min;
    char Key;
    QString ExpectedText;
    int ExpectedCaret;
};

// A prefix key toggles its sign at the front wherever the caret stands, then leaves the caret
// behind the whole prefix: "$1F" with a minus becomes "-$1F" and caret 2. Taking a prefix away
// puts the caret at 0. With "34" of "1234" selected, the dollar first removes the selection and
// gives "$12".
TEST(XEditKeys, CharacterFilterAndToggles) {
    const KeyCase cases[] = {
        {"digit", "12", -1, 0, 0, '3', "123", 3},
        {"hexadecimal letter", "12", -1, 0, 0, 'C', "12C", 3},
        {"lower-case letter", "12", -1, 0, 0, 'f', "12f", 3},
        {"other letter dropped", "12", -1, 0, 0, 'x', "12", 2},
        {"point dropped", "12", -1, 0, 0, '.', "12", 2},
        {"blank dropped", "12", -1, 0, 0, ' ', "12", 2},
        {"minus dropped when Min >= 0", "12", -1, 0, 0, '-', "12", 2},
        {"minus in front", "12", -1, 0, -64, '-', "-12", 1},
        {"minus taken away", "-12", -1, 0, -64, '-', "12", 0},
        {"minus after the dollar", "$1F", -1, 0, -64, '-', "-$1F", 2},
        {"minus before the dollar taken away", "-$1F", -1, 0, -64, '-', "$1F", 0},
        {"dollar in front", "1F", -1, 0, 0, '$', "$1F", 1},
        {"dollar taken away", "$1F", -1, 0, 0, '$', "1F", 0},
        {"star toggles as the dollar", "$1F", -1, 0, 0, '*', "1F", 0},
        {"toggle types over the selection", "1234", 2, 2, 0, '$', "$12", 1},
        {"digit replaces the selection", "1234", 0, 4, 0, '9', "9", 1},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.Name);
        XEdit edit;
        edit.Min = c.Min;
        edit.Max = 1000;
        edit.setText(c.Text);
        // Without a selection the caret stays at the end, where setText leaves it.
        if (c.SelectFrom >= 0)
            edit.setSelection(c.SelectFrom, c.SelectLength);
        QTest::keyClick(&edit, c.Key);
        EXPECT_EQ(edit.text(), c.ExpectedText);
        EXPECT_EQ(edit.cursorPosition(), c.ExpectedCaret);
    }
}

TEST(XEditKeys, ControlKeysSelectCopyPasteAndAltCOpensTheCalculator) {
    ScriptedModal modal;
    XEdit edit;
    edit.Max = 1000;
    edit.setText("42");
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(edit.selectedText(), "42");
    QTest::keyClick(&edit, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "42");
    EXPECT_EQ(edit.text(), "42");

    QTest::keyClick(&edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), "42") << "other control characters are dropped";

    QGuiApplication::clipboard()->setText("1 7");
    // Besides placing the caret, this drops the selection left by Ctrl+A, which the paste would
    // otherwise replace. The blank in "1 7" is filtered out, so "17" is appended to "42".
    edit.setCursorPosition(2);
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), "4217");
    EXPECT_EQ(edit.selectedText(), "4217") << "a Ctrl+V paste selects the whole text";

    // The Ctrl+C above must not have opened the calculator; that takes Alt.
    EXPECT_TRUE(modal.CalculatorEdits.empty());
    QTest::keyClick(&edit, Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(modal.CalculatorEdits, std::vector<XEdit*>{&edit});
    // C is a hexadecimal digit that the filter would accept, so the unchanged text shows that
    // Alt+C is not typed as well.
    EXPECT_EQ(edit.text(), "4217");
}

TEST(XEditKeys, AltTypesNothingWhileAltGrAndInputMethodTextPassTheFilter) {
    XEdit edit;
    edit.Max = 1000;
    edit.setText("12");
    edit.setCursorPosition(2);
    for (char key : {'x', '-', '5'})
        QTest::keyClick(&edit, key, Qt::AltModifier);
    // The 5 would pass the filter by itself, so it is the Alt modifier that keeps it out.
    EXPECT_EQ(edit.text(), "12");
    // Ctrl+Alt is how Windows reports AltGr.
    for (char key : {'@', '-', '7'})
        QTest::keyClick(&edit, key, Qt::ControlModifier | Qt::AltModifier);
    // AltGr characters are filtered like plain ones: of the three, the 7 alone gets in.
    EXPECT_EQ(edit.text(), "127");

    QInputMethodEvent committed(QString(), {});
    // The committed string is handled character by character: x and the minus are dropped, 5 is
    // appended to give "1275", and the dollar then goes to the front.
    committed.setCommitString("x-5$");
    QApplication::sendEvent(&edit, &committed);
    EXPECT_EQ(edit.text(), "$1275") << "the dollar toggles the prefix as when typed";
}

// The filter looks at characters and not at the form of the number. A minus stays where it stood
// if Min is negative, so "12ab-3" gets in although it could not be parsed, and the e of "1,5e3"
// stays because it is a hexadecimal digit.
TEST(XEditPaste, KeepsOnlyWhatANumberCanHold) {
    struct Case {
        QString Clipboard;
        double Min;
        QString Expected;
    };
    const Case cases[] = {
        {"12 ab-3", 0, "12ab3"},
        {"12 ab-3", -1, "12ab-3"},
        {"$7F.8", 0, "$7F8"},
        {"1,5e3", 0, "15e3"},
        {"G", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Clipboard.toStdString());
        XEdit edit;
        edit.Min = c.Min;
        QGuiApplication::clipboard()->setText(c.Clipboard);
        edit.Paste();
        EXPECT_EQ(edit.text(), c.Expected);
        // Each of the three paste routes starts from an empty field, since a paste would otherwise
        // add to the earlier text.
        edit.clear();
        QTest::keyClick(&edit, Qt::Key_Insert, Qt::ShiftModifier);
        EXPECT_EQ(edit.text(), c.Expected) << "Shift+Insert";
        edit.clear();
        // The caller owns the returned menu, which lives until the end of this case.
        const std::unique_ptr<QMenu> menu = edit.ContextMenu();
        int menuTriggers = 0;
        QObject::connect(menu.get(), &QMenu::triggered, [&] { ++menuTriggers; });
        const QList<QAction*> actions = menu->actions();
        // Matches the start of the label, because Qt may append the shortcut to an action's text.
        const auto paste = std::find_if(actions.begin(), actions.end(), [](QAction* action) {
            return action->text().startsWith(QLatin1String("&Paste"));
        });
        // Must stop the test here, since the end iterator cannot be dereferenced below.
        ASSERT_NE(paste, actions.end());
        (*paste)->trigger();
        EXPECT_EQ(edit.text(), c.Expected) << "context menu";
        EXPECT_EQ(menuTriggers, 1) << "the menu still hears of its action";
    }
}

struct ParseCase {
    QString Text;
    bool Hexadecimal;
    double Min;
    double Max;
    // Holds the parsed number, or the message of the error that ParseValue must throw; the type
    // held selects the check.
    std::variant<float, const char*> Expected;
};

// Halves go to the even neighbour: 63.5 gives 64 but 62.5 gives 62. Clamping comes last, so an
// empty text or a lone "$" counts as 0 and yields 1 when Min is 1. A hexadecimal fraction is cut
// off, "$1F.8" giving 31. A hexadecimal field puts the "$" in front before parsing, which is why
// the error for "1-2" quotes "$1-2". Spelled-out nan and infinity are errors and are not clamped.
TEST(XEditParse, RoundsHalvesToEvenReadsHexadecimalAndClamps) {
    const ParseCase cases[] = {
        {"", false, 1, 16, 1.0f},
        {"  ", false, -5, 5, 0.0f},
        {"200", false, 0, 127, 127.0f},
        {"-200", false, -64, 63, -64.0f},
        {"63.5", false, 0, 127, 64.0f},
        {"62.5", false, 0, 127, 62.0f},
        {".5", false, -9, 9, 0.0f},
        {"-.5", false, -9, 9, 0.0f},
        {"-1.5", false, -9, 9, -2.0f},
        {" 12 ", false, 0, 127, 12.0f},
        {"$7F", false, 0, 255, 127.0f},
        {"-$10", false, -100, 100, -16.0f},
        {"7F", true, 0, 255, 127.0f},
        {"10", true, 0, 255, 16.0f},
        {"-10", true, -100, 100, -16.0f},
        {"$1F.8", false, 0, 255, 31.0f},
        {"$", false, 1, 9, 1.0f},
        {"-$", false, -9, 9, 0.0f},
        {"1F", false, 0, 255, "'1F' is not a valid floating point value"},
        {"-", false, -9, 9, "'-' is not a valid floating point value"},
        {"12-3", false, -9, 9, "'12-3' is not a valid floating point value"},
        {"$G1", false, 0, 255, "'$G1' is not a valid integer value"},
        {"1-2", true, -9, 9, "'$1-2' is not a valid integer value"},
        {"nan", false, 0, 127, "'nan' is not a valid floating point value"},
        {"-INF", false, -9, 9, "'-INF' is not a valid floating point value"},
        {"infinity", false, 0, 127, "'infinity' is not a valid floating point value"},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.Text.toStdString() + (c.Hexadecimal ? " (hexadecimal)" : ""));
        XEdit edit;
        edit.Hexadecimal = c.Hexadecimal;
        edit.Min = c.Min;
        edit.Max = c.Max;
        edit.setText(c.Text);
        if (const float* value = std::get_if<float>(&c.Expected)) {
            // Exact comparison is fine because the results are whole numbers, and a negative zero
            // from "-.5" compares equal to 0.
            EXPECT_EQ(edit.ParseValue(), *value);
            continue;
        }
        try {
            edit.ParseValue();
            // Reached when ParseValue returned normally although an error was expected.
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            // EXPECT_STREQ compares the characters; EXPECT_EQ would compare the two pointers.
            EXPECT_STREQ(error.what(), std::get<const char*>(c.Expected));
        }
    }
}

// Hexadecimal cuts the fraction, so 15.9 shows "F" and not "10", and the sign precedes the digits.
// In decimal, 0.1f shows without its float error digits, and a tiny negative value shows "0" and
// not "-0".
TEST(XEditShow, DecimalDropsTrailingZerosAndHexadecimalTruncates) {
    struct Case {
        float Value;
        bool Hexadecimal;
        QString Expected;
    };
    const Case cases[] = {
        {127, false, "127"},  {63.5f, false, "63.5"}, {-3, false, "-3"},
        {0.1f, false, "0.1"}, {0, false, "0"},        {15.9f, true, "F"},
        {-16, true, "-10"},   {127, true, "7F"},      {-0.00000001f, false, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Expected.toStdString());
        XEdit edit;
        edit.Hexadecimal = c.Hexadecimal;
        edit.ShowValue(c.Value);
        EXPECT_EQ(edit.text(), c.Expected);
    }
}

// What reaches the field is always shown as a number of its range.
TEST(XEditShow, AValueThatIsNoNumberShowsAsAnEndOfTheRange) {
    XEdit edit;
    edit.Min = -64;
    edit.Max = 63;
    // NaN compares with nothing, so it needs a defined result: it shows as Min, while each
    // infinity shows as the end on its own side.
    const struct {
        float Value;
        const char* Expected;
    } cases[] = {{std::numeric_limits<float>::quiet_NaN(), "-64"},
                 {std::numeric_limits<float>::infinity(), "63"},
                 {-std::numeric_limits<float>::infinity(), "-64"}};
    for (const auto& each : cases) {
        edit.ShowValue(each.Value);
        EXPECT_EQ(edit.text(), each.Expected);
        // The text shown must parse back to the same number.
        EXPECT_EQ(edit.ParseValue(), QString(each.Expected).toFloat());
    }
}

// A field with an owner that keeps a value, as the continuous binder does.
struct OwnedEdit {
    XEdit Edit;
    float Value = 10;
    std::vector<float> Entries;

    OwnedEdit() {
        Edit.Min = 0;
        Edit.Max = 127;
        // Both callbacks capture this, so an OwnedEdit must stay where it was built; the widget
        // member already rules out copying and moving.
        Edit.OwnerValue = [this] { return Value; };
        // Storing the value matters as much as recording it: OwnerValue returns it afterwards, and
        // the field compares against that to decide whether an entry is a change.
        Edit.OnValueEntered = [this](float v) {
            Entries.push_back(v);
            Value = v;
        };
        // Comes after the range is set, because ShowValue fits what it shows into Min and Max.
        Edit.ShowValue(Value);
    }
};

TEST(XEditExit, EnterReadsTheFieldAndTellsTheOwnerOnlyOfAChange) {
    ScriptedModal modal;
    OwnedEdit owned;
    owned.Edit.setText("200");
    QTest::keyClick(&owned.Edit, Qt::Key_Return);
    // The first Enter clamps 200 to 127 and reports it. The second finds 127 in the field and with
    // the owner, so Entries gets no second element.
    QTest::keyClick(&owned.Edit, Qt::Key_Return);
    EXPECT_EQ(owned.Entries, std::vector<float>{127});
    EXPECT_EQ(owned.Edit.text(), "127");
    EXPECT_EQ(owned.Edit.selectedText(), "127");
    EXPECT_TRUE(modal.Messages.isEmpty());
}

// A page is a tenth of the range as a whole number, and never less than one step.
TEST(XEditStep, ArrowsStepByOneAndPageKeysByATenthOfTheRange) {
    const struct {
        double Min;
        double Max;
        // The tenth is rounded and not cut: a range of 127 gives 12.7 and so 13. A range of 5
        // gives 0.5 and an empty range 0, and both are raised to 1.
        double ExpectedPage;
    } ranges[] = {{0, 127, 13}, {-64, 63, 13}, {0, 5, 1}, {0, 2000, 200}, {3, 3, 1}};
    for (const auto& range : ranges) {
        XEdit edit;
        edit.Min = range.Min;
        edit.Max = range.Max;
        EXPECT_EQ(edit.PageStep(), range.ExpectedPage) << range.Min << ".." << range.Max;
    }
    OwnedEdit owned;
    owned.Edit.setText("99");
    // Starts from the owner's 10 and gives 11. Page Down would then reach 11 - 13 = -2 and stops
    // at 0; the next two keys cannot go lower and so report nothing.
    QTest::keyClick(&owned.Edit, Qt::Key_Up);
    QTest::keyClick(&owned.Edit, Qt::Key_PageDown);
    QTest::keyClick(&owned.Edit, Qt::Key_PageDown);
    QTest::keyClick(&owned.Edit, Qt::Key_Down);
    // With Shift held the key makes no step, or a 1 would follow in Entries.
    QTest::keyClick(&owned.Edit, Qt::Key_Up, Qt::ShiftModifier);
    // The owner's value, not the text being typed, is the start; the end of the range stops.
    EXPECT_EQ(owned.Entries, (std::vector<float>{11, 0}));
    EXPECT_EQ(owned.Edit.text(), "0");
}

TEST(XEditExit, ABadTextShowsTheOwnersValueAndReportsTheError) {
    ScriptedModal modal;
    OwnedEdit owned;
    owned.Edit.setText("1F");
    QTest::keyClick(&owned.Edit, Qt::Key_Return);
    EXPECT_EQ(modal.Messages, QStringList{"'1F' is not a valid floating point value"});
    // The 10 comes from OwnerValue. The rejected text is replaced without OnValueEntered being
    // called, so the owner's value is left alone.
    EXPECT_EQ(owned.Edit.text(), "10");
    EXPECT_TRUE(owned.Entries.empty());
}

TEST(XEditExit, LeavingTheFieldForAnotherControlEndsTheEntry) {
    ScriptedModal modal;
    // Declared before the edits so that it is destroyed after them; otherwise it would delete its
    // child edits, which are not heap objects.
    QWidget window;
    OwnedEdit owned;
    // Done before the window is shown, since a child added to a visible window stays hidden until
    // it is shown itself.
    owned.Edit.setParent(&window);
    XEdit other(&window, 0, 30);
    // Focus moves between widgets only inside an active window, so the rest of the test is
    // pointless if this fails.
    ASSERT_TRUE(ShowActive(window));
    owned.Edit.setFocus();
    owned.Edit.setText("63.5");
    other.setFocus();
    // 63.5 is rounded to the even 64, as ParseValue does, and differs from the owner's 10, so it
    // is reported once.
    EXPECT_EQ(owned.Entries, std::vector<float>{64});
    EXPECT_EQ(owned.Edit.text(), "64");
}

} // namespace
