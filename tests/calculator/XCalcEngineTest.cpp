#include "calculator/XCalcEngine.h"

#include <cmath>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Every character of Keys goes to the character handling; "\b" is Backspace.
struct Calculator {
    explicit Calculator(double StartValue = 0) : Engine(StartValue) {
        Engine.OnLight = [this](const QString& Face) { Lit.push_back(Face); };
        Engine.OnClose = [this](bool Ok) {
            Closes++;
            Result = Ok;
        };
        Engine.Refresh();
    }
    Calculator& Type(const QString& Keys) {
        for (QChar Key : Keys)
            Engine.HandleChar(Key);
        return *this;
    }
    QString Display() const { return Engine.DisplayText(); }
    QString Status() const { return Engine.StatusText(); }
    double Value() const { return Engine.State().Value; }

    XCalcEngine Engine;
    std::vector<QString> Lit;
    int Closes = 0;
    std::optional<bool> Result;
};

struct ComputeCase {
    const char* Keys;
    const char* Display;
    double Value;
};

TEST(CalcEngine, ComputesKeySequences) {
    const ComputeCase Cases[] = {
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
    for (const ComputeCase& Case : Cases) {
        Calculator Calc;
        Calc.Type(QString::fromLatin1(Case.Keys));
        EXPECT_EQ(Calc.Display(), QString::fromLatin1(Case.Display)) << Case.Keys;
        EXPECT_DOUBLE_EQ(Calc.Value(), Case.Value) << Case.Keys;
    }
}

struct TypingCase {
    const char* Keys;
    const char* Display;
};

TEST(CalcEngine, TidiesTheNumberBeingTyped) {
    const TypingCase Cases[] = {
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
    for (const TypingCase& Case : Cases) {
        Calculator Calc;
        Calc.Type(QString::fromLatin1(Case.Keys));
        EXPECT_EQ(Calc.Display(), QString::fromLatin1(Case.Display)) << Case.Keys;
    }
}

TEST(CalcEngine, FailuresClearTheCalculationButKeepTheMemory) {
    const TypingCase Cases[] = {
        {"7/0=", "Division by zero"},
        {"0X", "Division by zero"},
        {"9PK", "Invalid argument"},
        {"2+(7/0)", "Division by zero"},
    };
    for (const TypingCase& Case : Cases) {
        Calculator Calc(4);
        Calc.Type(QStringLiteral("M")).Type(QString::fromLatin1(Case.Keys));
        EXPECT_EQ(Calc.Display(), QString::fromLatin1(Case.Display)) << Case.Keys;
        EXPECT_EQ(Calc.Value(), 0) << Case.Keys;
        EXPECT_EQ(Calc.Engine.Depth(), 0) << Case.Keys;
        EXPECT_TRUE(Calc.Engine.State().Operators.isEmpty()) << Case.Keys;
        EXPECT_EQ(Calc.Engine.State().Memory[0], 4) << Case.Keys;
        EXPECT_EQ(Calc.Status(), QStringLiteral("M")) << Case.Keys;
        Calc.Type(QStringLiteral("5"));
        EXPECT_EQ(Calc.Display(), QStringLiteral("5.")) << Case.Keys;
    }
}

TEST(CalcEngine, SixteenOperandsAtMost) {
    Calculator Calc;
    for (int Level = 0; Level < 17; ++Level)
        Calc.Type(QStringLiteral("2*("));
    EXPECT_EQ(Calc.Engine.Depth(), XCalcEngine::MaxOperands);
    EXPECT_EQ(Calc.Engine.State().Operators.size(), 34);
    // The reductions take the sixteen operands in order; the first "*" finds none left.
    Calc.Type(QStringLiteral("1="));
    EXPECT_EQ(Calc.Value(), 65536);
    EXPECT_EQ(Calc.Engine.Depth(), 0);
}

TEST(CalcEngine, RepeatedOperatorWithoutOperandsSkipsTheRefresh) {
    Calculator Calc;
    Calc.Type(QStringLiteral("(0.50("));
    EXPECT_EQ(Calc.Value(), 0.5);
    EXPECT_EQ(Calc.Display(), QStringLiteral("0.50 ("));
    Calc.Type(QStringLiteral("+"));
    EXPECT_EQ(Calc.Display(), QStringLiteral("0.5 +"));
}

TEST(CalcEngine, MemoryRegistersAndStatus) {
    Calculator Calc(4);
    EXPECT_EQ(Calc.Status(), QString());
    Calc.Type(QStringLiteral("M"));
    EXPECT_EQ(Calc.Engine.State().Memory[0], 4);
    EXPECT_EQ(Calc.Status(), QStringLiteral("M"));

    Calc.Type(QStringLiteral("S"));
    EXPECT_EQ(Calc.Status(), QStringLiteral("?M"));
    Calc.Type(QStringLiteral("5"));
    EXPECT_EQ(Calc.Engine.State().Register, 5);
    EXPECT_EQ(Calc.Status(), QStringLiteral("M"));

    Calc.Type(QStringLiteral("6M"));
    EXPECT_EQ(Calc.Engine.State().Memory[5], 6);
    EXPECT_EQ(Calc.Engine.State().Memory[0], 4);
    Calc.Type(QStringLiteral("CR"));
    EXPECT_EQ(Calc.Display(), QStringLiteral("6."));

    Calc.Type(QStringLiteral("2D"));
    EXPECT_EQ(Calc.Engine.State().Memory[5], 8);
    Calc.Type(QStringLiteral("3O"));
    EXPECT_EQ(Calc.Engine.State().Memory[5], 5);
    Calc.Type(QStringLiteral("(B"));
    EXPECT_EQ(Calc.Engine.State().Memory[5], 0);
    EXPECT_EQ(Calc.Status(), QStringLiteral("(M"));

    Calc.Type(QStringLiteral("S0B"));
    EXPECT_EQ(Calc.Status(), QStringLiteral("("));
}

TEST(CalcEngine, DecimalsRoundHalvesToEven) {
    Calculator Calc;
    Calc.Type(QStringLiteral("F0"));
    EXPECT_EQ(Calc.Engine.State().Decimals, 0);
    Calc.Engine.Paste(QStringLiteral("2.5"));
    EXPECT_EQ(Calc.Display(), QStringLiteral("2."));
    Calc.Engine.Paste(QStringLiteral("3.5"));
    EXPECT_EQ(Calc.Display(), QStringLiteral("4."));
    EXPECT_EQ(Calc.Value(), 3.5);
    EXPECT_EQ(Calc.Engine.Rounded(-2.5), -2);
    // Too large to scale into a 64-bit integer: used as it is.
    EXPECT_EQ(Calc.Engine.Rounded(1e30), 1e30);
}

TEST(CalcEngine, PasteReadsTheTextAsANumber) {
    Calculator Calc;
    Calc.Type(QStringLiteral("12"));
    Calc.Engine.Paste(QStringLiteral(" 1.5E-2 "));
    EXPECT_EQ(Calc.Value(), 0.015);
    EXPECT_TRUE(Calc.Engine.State().Entry.isEmpty());
    EXPECT_EQ(Calc.Display(), QStringLiteral("0.015"));
    Calc.Engine.Paste(QStringLiteral("abc"));
    EXPECT_EQ(Calc.Display(), QStringLiteral("0."));
}

TEST(CalcEngine, EqualsClosesOnlyWhenNothingWaits) {
    Calculator Calc;
    Calc.Type(QStringLiteral("2+3="));
    EXPECT_EQ(Calc.Closes, 0);
    EXPECT_EQ(Calc.Display(), QStringLiteral("5."));
    Calc.Type(QStringLiteral("="));
    EXPECT_EQ(Calc.Result, std::optional<bool>(true));
    EXPECT_EQ(Calc.Value(), 5);

    Calculator Typed;
    Typed.Type(QStringLiteral("0.50="));
    EXPECT_EQ(Typed.Result, std::optional<bool>(true));
    EXPECT_EQ(Typed.Value(), 0.5);
    EXPECT_EQ(Typed.Display(), QStringLiteral("0.50"));
}

TEST(CalcEngine, OkAndCancelWithAnExpressionWaiting) {
    Calculator Click;
    Click.Type(QStringLiteral("2+3"));
    Click.Engine.OkDown();
    EXPECT_EQ(Click.Closes, 0);
    EXPECT_EQ(Click.Display(), QStringLiteral("5."));
    Click.Engine.OkClick();
    EXPECT_EQ(Click.Result, std::optional<bool>(true));
    EXPECT_EQ(Click.Closes, 1);

    Calculator Enter;
    Enter.Type(QStringLiteral("2+3"));
    Enter.Engine.OkClick();
    EXPECT_EQ(Enter.Closes, 0);
    EXPECT_EQ(Enter.Display(), QStringLiteral("5."));
    Enter.Engine.OkClick();
    EXPECT_EQ(Enter.Result, std::optional<bool>(true));

    Calculator Cancel;
    Cancel.Type(QStringLiteral("2+3"));
    Cancel.Engine.CancelClick();
    EXPECT_EQ(Cancel.Closes, 0);
    EXPECT_EQ(Cancel.Display(), QStringLiteral("0."));
    EXPECT_EQ(Cancel.Lit.back(), QStringLiteral("C"));
    Cancel.Engine.CancelClick();
    EXPECT_EQ(Cancel.Result, std::optional<bool>(false));
}

TEST(CalcEngine, EscapeClearsFirstThenCancels) {
    Calculator Calc(9);
    Calc.Type(QStringLiteral("5"));
    Calc.Engine.Escape();
    EXPECT_EQ(Calc.Closes, 0);
    EXPECT_EQ(Calc.Display(), QStringLiteral("0."));
    Calc.Type(QStringLiteral("4+"));
    Calc.Engine.Escape();
    EXPECT_EQ(Calc.Closes, 0);
    Calc.Engine.Escape();
    EXPECT_EQ(Calc.Result, std::optional<bool>(false));
}

TEST(CalcEngine, LightsTheKeyOfEachCharacter) {
    Calculator Calc;
    // The digits that complete "S" and "F" light nothing.
    Calc.Type(QStringLiteral("7,K\bpxS1F0B(]="));
    const std::vector<QString> Expected = {QStringLiteral("7"),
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
    EXPECT_EQ(Calc.Lit, Expected);

    // While OK is held nothing else is shown pressed.
    Calculator Ok;
    Ok.Engine.OkDown();
    EXPECT_EQ(Ok.Lit, std::vector<QString>{QString()});
    EXPECT_EQ(Ok.Result, std::optional<bool>(true));
}

TEST(CalcEngine, GeneralFloatText) {
    const struct {
        double Value;
        const char* Text;
    } Cases[] = {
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
    for (const auto& Case : Cases)
        EXPECT_EQ(GeneralFloatText(Case.Value), QString::fromLatin1(Case.Text)) << Case.Text;
}

} // namespace
