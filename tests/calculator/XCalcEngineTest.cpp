/*
 * Drives the calculator engine with strings of keys and direct calls, then compares its display,
 * status text, value and callbacks with worked examples. Table tests build a new Calculator for
 * each row, so no mode, memory or waiting operator passes from one row to the next. The other
 * engine tests send several inputs to one engine, so the order of their steps matters. The last
 * test calls the number formatter directly, without an engine.
 */
#include "calculator/XCalcEngine.h"

#include <cmath>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Every character of Keys goes to the character handling; "\b" is Backspace.
struct Calculator {
    explicit Calculator(double startValue = 0) : Engine(startValue) {
        // Both handlers capture this, so a Calculator must stay where it was built; a copy's
        // handlers would still write to the first object.
        Engine.OnLight = [this](const QString& face) { Lit.push_back(face); };
        Engine.OnClose = [this](bool ok) {
            Closes++;
            Result = ok;
        };
        // Must add nothing to Lit: the key light test expects its list to begin with the first key
        // typed.
        Engine.Refresh();
    }
    Calculator& Type(const QString& keys) {
        for (QChar key : keys)
            Engine.HandleChar(key);
        return *this;
    }
    QString Display() const { return Engine.DisplayText(); }
    QString Status() const { return Engine.StatusText(); }
    // The unrounded number behind the display: after "F21/3=" the display reads 0.33 while this is
    // still 1.0 / 3.
    double Value() const { return Engine.State().Value; }

    XCalcEngine Engine;
    std::vector<QString> Lit;
    int Closes = 0;
    // Empty until the engine closes, so a comparison with true fails both after a cancel and when
    // nothing closed at all.
    std::optional<bool> Result;
};

struct ComputeCase {
    const char* Keys;
    const char* Display;
    double Value;
};

// Multiplication binds tighter than addition, and equal operators reduce from left to right: 8-2-1
// gives 5. An operator pressed again takes the shown value as its missing right operand, so "5++"
// computes 5+5 and leaves a new "+" waiting.
TEST(CalcEngine, ComputesKeySequences) {
    // A waiting operator or bracket follows the number after a space, and so does an exponent.
    // 999999990000000 is still written in full, while 1e15 switches to the exponent form. "F" with
    // a digit sets the decimals, so "F9.0001%" types .0001 with nine decimals and divides it by
    // 100.
    const ComputeCase cases[] = {
        {"2+3*4=", "14.", 14},
        {"(2+3)*4=", "20.", 20},
        {"[2+3]*{4}=", "20.", 20},
        {"8-2-1=", "5.", 5},
        {"8/2/2=", "2.", 2},
        {"2*(3+4=", "14.", 14}, // "=" closes every open bracket
        {"2+3)", "5.", 5},      // a ")" without an open bracket finishes like "="
        {"2*(3+4)", "7. *", 7},
        {"9K", "3.", 3},
        {"9KP", "-3.", -3},
        {"4X", "0.25", 0.25},
        {"50%", "0.5", 0.5},
        {"5++", "10. +", 10},
        {"6*-", "36. -", 36},
        {"(", "0. (", 0},
        {"1/3=", "0.3333333", 1.0 / 3},
        {"F21/3=", "0.33", 1.0 / 3},
        {"F+1/3=", "0.3333333", 1.0 / 3}, // a non-digit ends the command and is consumed
        {"3+4D", "7.", 7},
        {"9K\b", "0.", 3}, // Backspace on a computed value clears the display
        {"12*3C", "0.", 0},
        {"F9.0001%", "1. -6", 0.000001},
        {"F9.00015%", "1.5 -6", 0.0000015},
        {"100000000*100000000=", "1.  16", 1e16},
        {"10000000*100000000=", "1.  15", 1e15},
        {"99999999*10000000=", "999999990000000.", 999999990000000},
    };
    for (const ComputeCase& testCase : cases) {
        Calculator calc;
        calc.Type(QString::fromLatin1(testCase.Keys));
        EXPECT_EQ(calc.Display(), QString::fromLatin1(testCase.Display)) << testCase.Keys;
        // Allows a difference of a few units in the last place, as fractions such as 1.0 / 3 have
        // no exact binary form.
        EXPECT_DOUBLE_EQ(calc.Value(), testCase.Value) << testCase.Keys;
    }
}

struct TypingCase {
    const char* Keys;
    const char* Display;
};

// Covers the typed text before anything is computed. Leading zeros go but trailing ones stay, a
// second decimal point is dropped while its digits are kept, and the seventeenth digit is ignored.
// A sign set on zero is remembered, so "0P5" gives -5.
TEST(CalcEngine, TidiesTheNumberBeingTyped) {
    const TypingCase cases[] = {
        {"007", "7."},
        {".5", "0.5"},
        {",5", "0.5"},
        {"1.2.3", "1.23"},
        {"12345678901234567", "1234567890123456."},
        {"5P", "-5."},
        {"5PP", "5."},
        {"0P", "-0."},
        {"0P5", "-5."},
        {".P5", "-0.5"},
        {"12\b", "1."},
        {"5\b", "0."},
        {"0.50", "0.50"},
        {"2+7", "7. +"},
    };
    for (const TypingCase& testCase : cases) {
        Calculator calc;
        calc.Type(QString::fromLatin1(testCase.Keys));
        EXPECT_EQ(calc.Display(), QString::fromLatin1(testCase.Display)) << testCase.Keys;
    }
}

// In the last two rows the first "*" waits and each of the next five squares the value: 1e15,
// 1e30, 1e60, 1e120, 1e240, then infinity. Infinity minus infinity, or infinity times zero, is not
// a number, and that is what raises "Invalid operation".
TEST(CalcEngine, FailuresClearTheCalculationButKeepTheMemory) {
    const TypingCase cases[] = {
        {"7/0=", "Division by zero"},
        {"0X", "Division by zero"},
        {"9PK", "Invalid argument"},
        {"2+(7/0)", "Division by zero"},
        {"1000000000000000******-=", "Invalid operation"},
        {"1000000000000000******=*0=", "Invalid operation"},
    };
    for (const TypingCase& testCase : cases) {
        Calculator calc(4);
        // Stores the start value 4 in register 0 before the failing keys, so the checks below can
        // tell a kept memory from a cleared one.
        calc.Type(QStringLiteral("M")).Type(QString::fromLatin1(testCase.Keys));
        EXPECT_EQ(calc.Display(), QString::fromLatin1(testCase.Display)) << testCase.Keys;
        EXPECT_EQ(calc.Value(), 0) << testCase.Keys;
        EXPECT_EQ(calc.Engine.Depth(), 0) << testCase.Keys;
        EXPECT_TRUE(calc.Engine.State().Operators.isEmpty()) << testCase.Keys;
        EXPECT_EQ(calc.Engine.State().Memory[0], 4) << testCase.Keys;
        EXPECT_EQ(calc.Status(), QStringLiteral("M")) << testCase.Keys;
        // The message does not block input: the next digit starts a new number in its place.
        calc.Type(QStringLiteral("5"));
        EXPECT_EQ(calc.Display(), QStringLiteral("5.")) << testCase.Keys;
    }
}

// A register that holds infinity keeps it when the opposite infinity is added.
TEST(CalcEngine, AMemorySumThatIsNoNumberFailsAndKeepsTheRegister) {
    Calculator calc;
    calc.Type(QStringLiteral("1000000000000000******=M"));
    ASSERT_TRUE(std::isinf(calc.Engine.State().Memory[0]));
    // P turns the shown infinity negative and D adds it to the positive one in the register. The
    // sum is not a number, so it is reported and not stored.
    calc.Type(QStringLiteral("PD"));
    EXPECT_EQ(calc.Display(), QStringLiteral("Invalid operation"));
    EXPECT_TRUE(std::isinf(calc.Engine.State().Memory[0]));
    calc.Type(QStringLiteral("R"));
    EXPECT_EQ(calc.Display(), QStringLiteral("INF."));
}

TEST(CalcEngine, SixteenOperandsAtMost) {
    Calculator calc;
    // One round more than the operand limit. Operators are not held to that limit: 17 rounds of
    // "*" and "(" leave 34 of them.
    for (int level = 0; level < 17; ++level)
        calc.Type(QStringLiteral("2*("));
    EXPECT_EQ(calc.Engine.Depth(), XCalcEngine::MaxOperands);
    EXPECT_EQ(calc.Engine.State().Operators.size(), 34);
    // The reductions take the sixteen operands in order; the first "*" finds none left.
    calc.Type(QStringLiteral("1="));
    // Sixteen twos times the final 1 make 65536; had the seventeenth 2 been kept, the result would
    // be 131072.
    EXPECT_EQ(calc.Value(), 65536);
    EXPECT_EQ(calc.Engine.Depth(), 0);
}

TEST(CalcEngine, RepeatedOperatorWithoutOperandsSkipsTheRefresh) {
    Calculator calc;
    // The second bracket has already put 0.5 in Value, but the display keeps the typed "0.50".
    // Only the "+" writes the text anew from the value, which drops the trailing zero.
    calc.Type(QStringLiteral("(0.50("));
    EXPECT_EQ(calc.Value(), 0.5);
    EXPECT_EQ(calc.Display(), QStringLiteral("0.50 ("));
    calc.Type(QStringLiteral("+"));
    EXPECT_EQ(calc.Display(), QStringLiteral("0.5 +"));
}

TEST(CalcEngine, MemoryRegistersAndStatus) {
    Calculator calc(4);
    EXPECT_EQ(calc.Status(), QString());
    calc.Type(QStringLiteral("M"));
    EXPECT_EQ(calc.Engine.State().Memory[0], 4);
    EXPECT_EQ(calc.Status(), QStringLiteral("M"));

    calc.Type(QStringLiteral("S"));
    EXPECT_EQ(calc.Status(), QStringLiteral("?M"));
    // The digit completes "S" and is not typed; otherwise the 6 that follows would store 56.
    calc.Type(QStringLiteral("5"));
    EXPECT_EQ(calc.Engine.State().Register, 5);
    EXPECT_EQ(calc.Status(), QStringLiteral("M"));

    calc.Type(QStringLiteral("6M"));
    EXPECT_EQ(calc.Engine.State().Memory[5], 6);
    EXPECT_EQ(calc.Engine.State().Memory[0], 4);
    calc.Type(QStringLiteral("CR"));
    EXPECT_EQ(calc.Display(), QStringLiteral("6."));

    // A digit after a recall starts a new number, so 2 and not 62 is added to the 6 in the
    // register.
    calc.Type(QStringLiteral("2D"));
    EXPECT_EQ(calc.Engine.State().Memory[5], 8);
    calc.Type(QStringLiteral("3O"));
    EXPECT_EQ(calc.Engine.State().Memory[5], 5);
    calc.Type(QStringLiteral("(B"));
    EXPECT_EQ(calc.Engine.State().Memory[5], 0);
    // The selected register 5 is zero now, yet "M" stays because register 0 still holds 4. It goes
    // once that one is cleared too.
    EXPECT_EQ(calc.Status(), QStringLiteral("(M"));

    calc.Type(QStringLiteral("S0B"));
    EXPECT_EQ(calc.Status(), QStringLiteral("("));
}

TEST(CalcEngine, DecimalsRoundHalvesToEven) {
    Calculator calc;
    calc.Type(QStringLiteral("F0"));
    EXPECT_EQ(calc.Engine.State().Decimals, 0);
    calc.Engine.Paste(QStringLiteral("2.5"));
    EXPECT_EQ(calc.Display(), QStringLiteral("2."));
    calc.Engine.Paste(QStringLiteral("3.5"));
    EXPECT_EQ(calc.Display(), QStringLiteral("4."));
    // Rounding changes only the text; the value keeps its fraction for further calculation.
    EXPECT_EQ(calc.Value(), 3.5);
    // Uses the zero decimals set by "F0" above.
    EXPECT_EQ(calc.Engine.Rounded(-2.5), -2);
    // Too large to scale into a 64-bit integer: used as it is.
    EXPECT_EQ(calc.Engine.Rounded(1e30), 1e30);
}

TEST(CalcEngine, PasteReadsTheTextAsANumber) {
    Calculator calc;
    calc.Type(QStringLiteral("12"));
    calc.Engine.Paste(QStringLiteral(" 1.5E-2 "));
    EXPECT_EQ(calc.Value(), 0.015);
    // A pasted number replaces the typed 12 and counts as a computed value, not as text being
    // typed.
    EXPECT_TRUE(calc.Engine.State().Entry.isEmpty());
    EXPECT_EQ(calc.Display(), QStringLiteral("0.015"));
    calc.Engine.Paste(QStringLiteral("abc"));
    EXPECT_EQ(calc.Display(), QStringLiteral("0."));
    for (const char* text : {"nan", "inf", "-Infinity", "1e999"}) {
        // Puts a nonzero value in first, so the zero checked below must come from the refused
        // text.
        calc.Engine.Paste(QStringLiteral("5"));
        calc.Engine.Paste(QString::fromLatin1(text));
        EXPECT_EQ(calc.Value(), 0) << text;
        EXPECT_EQ(calc.Display(), QStringLiteral("0.")) << text;
    }
}

TEST(CalcEngine, EqualsClosesOnlyWhenNothingWaits) {
    Calculator calc;
    calc.Type(QStringLiteral("2+3="));
    EXPECT_EQ(calc.Closes, 0);
    EXPECT_EQ(calc.Display(), QStringLiteral("5."));
    calc.Type(QStringLiteral("="));
    EXPECT_EQ(calc.Result, std::optional<bool>(true));
    EXPECT_EQ(calc.Value(), 5);

    // With no operator waiting the first "=" closes at once, and the typed text is not
    // reformatted.
    Calculator typed;
    typed.Type(QStringLiteral("0.50="));
    EXPECT_EQ(typed.Result, std::optional<bool>(true));
    EXPECT_EQ(typed.Value(), 0.5);
    EXPECT_EQ(typed.Display(), QStringLiteral("0.50"));
}

TEST(CalcEngine, OkAndCancelWithAnExpressionWaiting) {
    Calculator click;
    click.Type(QStringLiteral("2+3"));
    // Pressing the button works out the waiting expression, so the click that completes the press
    // finds nothing waiting and closes.
    click.Engine.OkDown();
    EXPECT_EQ(click.Closes, 0);
    EXPECT_EQ(click.Display(), QStringLiteral("5."));
    click.Engine.OkClick();
    EXPECT_EQ(click.Result, std::optional<bool>(true));
    EXPECT_EQ(click.Closes, 1);

    // A click without a press before it has to evaluate first, so closing takes a second one.
    Calculator enter;
    enter.Type(QStringLiteral("2+3"));
    enter.Engine.OkClick();
    EXPECT_EQ(enter.Closes, 0);
    EXPECT_EQ(enter.Display(), QStringLiteral("5."));
    enter.Engine.OkClick();
    EXPECT_EQ(enter.Result, std::optional<bool>(true));

    Calculator cancel;
    cancel.Type(QStringLiteral("2+3"));
    cancel.Engine.CancelClick();
    EXPECT_EQ(cancel.Closes, 0);
    EXPECT_EQ(cancel.Display(), QStringLiteral("0."));
    // The first cancel acts as the "C" key and lights it; only the second reports false.
    EXPECT_EQ(cancel.Lit.back(), QStringLiteral("C"));
    cancel.Engine.CancelClick();
    EXPECT_EQ(cancel.Result, std::optional<bool>(false));
}

// Escape closes only when nothing is left to clear: the typed 5 takes one press, "4+" another, and
// the third cancels.
TEST(CalcEngine, EscapeClearsFirstThenCancels) {
    Calculator calc(9);
    calc.Type(QStringLiteral("5"));
    calc.Engine.Escape();
    EXPECT_EQ(calc.Closes, 0);
    EXPECT_EQ(calc.Display(), QStringLiteral("0."));
    calc.Type(QStringLiteral("4+"));
    calc.Engine.Escape();
    EXPECT_EQ(calc.Closes, 0);
    calc.Engine.Escape();
    EXPECT_EQ(calc.Result, std::optional<bool>(false));
}

TEST(CalcEngine, LightsTheKeyOfEachCharacter) {
    Calculator calc;
    // The digits that complete "S" and "F" light nothing.
    calc.Type(QStringLiteral("7,K\bpxS1F0B(]="));
    // Fourteen characters give twelve entries. "S" and "F" report an empty text, lower-case
    // letters work like capitals, and "," and "]" light the keys for "." and ")".
    const std::vector<QString> expected = {QStringLiteral("7"),
                                           QStringLiteral("."),
                                           QStringLiteral("\u221A"),
                                           QStringLiteral("\u2190"),
                                           QStringLiteral("+/-"),
                                           QStringLiteral("1/x"),
                                           QString(),
                                           QString(),
                                           QStringLiteral("CM"),
                                           QStringLiteral("("),
                                           QStringLiteral(")"),
                                           QStringLiteral("=")};
    EXPECT_EQ(calc.Lit, expected);

    // While OK is held nothing else is shown pressed.
    Calculator ok;
    ok.Engine.OkDown();
    EXPECT_EQ(ok.Lit, std::vector<QString>{QString()});
    // With nothing waiting, the press alone closes, before any click.
    EXPECT_EQ(ok.Result, std::optional<bool>(true));
}

// Fifteen significant digits hide binary noise, so 0.1 + 0.2 reads 0.3. The exponent form starts
// at 1E15 and is also used for 0.000001, while 0.00001 is still written out.
TEST(CalcEngine, GeneralFloatText) {
    const struct {
        double Value;
        const char* Text;
    } cases[] = {
        {0, "0"},
        {123.456, "123.456"},
        {-0.5, "-0.5"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {999999999999999, "999999999999999"},
        {1e15, "1E15"},
        {0.00001, "0.00001"},
        {0.000001, "1E-6"},
        {-1.5e-10, "-1.5E-10"},
        {1.5e20, "1.5E20"},
        {INFINITY, "INF"},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(GeneralFloatText(testCase.Value), QString::fromLatin1(testCase.Text))
            << testCase.Text;
}

} // namespace
