/*
 * Fixes the text forms of numbers: zero padding, signed hexadecimal, and the strict and lenient
 * conversions back from text. Each test runs a table of texts through one function, and the error
 * cases also compare the exact message, so a change of wording fails here too.
 */
#include "util/NumberText.h"

#include <gtest/gtest.h>
#include <stdexcept>

TEST(NumberText, ZeroPad) {
    struct Case {
        int Number;
        int Width;
        const char* Expected;
    };
    // The width is a minimum, so 123 is not cut to two digits. Zeros go in front of the finished
    // text, sign included, which turns -5 at width 4 into "00-5".
    for (const Case& testCase : {Case{7, 2, "07"}, Case{123, 2, "123"}, Case{5, 0, "5"},
                                 Case{-5, 4, "00-5"}, Case{0, 2, "00"}})
        EXPECT_EQ(ZeroPad(testCase.Number, testCase.Width), QString::fromLatin1(testCase.Expected))
            << testCase.Number << " to " << testCase.Width;
}

TEST(NumberText, HexText) {
    struct Case {
        std::int32_t Number;
        const char* Expected;
    };
    // Negative numbers are a minus sign and a magnitude, not two's complement. INT32_MIN is the
    // edge case, since its magnitude 80000000h does not fit a signed 32-bit integer.
    for (const Case& testCase : {Case{0, "0"}, Case{26, "1A"}, Case{-26, "-1A"}, Case{255, "FF"},
                                 Case{INT32_MIN, "-80000000"}, Case{INT32_MAX, "7FFFFFFF"}})
        EXPECT_EQ(HexText(testCase.Number), QString::fromLatin1(testCase.Expected))
            << testCase.Number;
}

TEST(NumberText, HexTextToIntReadsEveryTextAsHexadecimal) {
    struct Case {
        const char* Text;
        std::int32_t Expected;
    };
    // Outer spaces and a "$" are optional, everything from the point on is dropped, and no digits
    // at all count as 0. " 1f.9 " is thus 1Fh = 31, and 80000000 wraps to INT32_MIN.
    for (const Case& testCase : {Case{" 1f.9 ", 31}, Case{"-$", 0}, Case{"", 0}, Case{"-10", -16},
                                 Case{"10", 16}, Case{"$FF", 255}, Case{"-$1A", -26}, Case{"7.", 7},
                                 Case{" .5", 0}, Case{"80000000", INT32_MIN}})
        EXPECT_EQ(HexTextToInt(QString::fromLatin1(testCase.Text)), testCase.Expected)
            << testCase.Text;
}

TEST(NumberText, HexTextToIntRaisesTheConversionError) {
    try {
        HexTextToInt(QStringLiteral("xyz"));
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        // The message quotes the text with the "$" put in front, not the text as it was passed.
        EXPECT_STREQ(error.what(), "'$xyz' is not a valid integer value");
    }
    EXPECT_THROW(HexTextToInt(QStringLiteral("1 2")), std::runtime_error);
    // Nine digits need 33 bits, so this is refused rather than cut to 32.
    EXPECT_THROW(HexTextToInt(QStringLiteral("100000000")), std::runtime_error);
    EXPECT_THROW(HexTextToInt(QStringLiteral("- 1")), std::runtime_error);
}

TEST(NumberText, IntegerConversionBothWays) {
    struct Case {
        const char* Text;
        bool Valid;
        std::int32_t Expected;
    };
    // Decimal texts must fit the signed range, while hexadecimal ones may use all 32 bits:
    // 2147483648 fails but $FFFFFFFF gives -1. Unlike HexTextToInt, an empty text or a lone "$" is
    // an error.
    for (const Case& testCase :
         {Case{"42", true, 42}, Case{" -7 ", true, -7}, Case{"$48", true, 72},
          Case{"0x48", true, 72}, Case{"0X1f", true, 31}, Case{"-$10", true, -16},
          Case{"2147483647", true, INT32_MAX}, Case{"-2147483648", true, INT32_MIN},
          Case{"2147483648", false, 0}, Case{"abc", false, 0}, Case{"", false, 0},
          Case{"$", false, 0}, Case{"1.5", false, 0}, Case{"1 2", false, 0}, Case{"--1", false, 0},
          Case{"$FFFFFFFF", true, -1}, Case{"$100000000", false, 0},
          Case{"-2147483649", false, 0}}) {
        std::int32_t value = 0;
        EXPECT_EQ(TryStrToInt(QString::fromLatin1(testCase.Text), value), testCase.Valid)
            << testCase.Text;
        if (testCase.Valid) {
            EXPECT_EQ(value, testCase.Expected) << testCase.Text;
        }
    }
    EXPECT_EQ(QString::number(StrToInt(QString::number(-123456))), QStringLiteral("-123456"));
}

TEST(NumberText, FloatConversionUsesThePointWhateverTheLocale) {
    UseDotDecimal();
    double value = 0;
    EXPECT_TRUE(TryStrToFloat(QStringLiteral(" 0.25 "), value));
    EXPECT_DOUBLE_EQ(value, 0.25);
    EXPECT_TRUE(TryStrToFloat(QStringLiteral("-1e3"), value));
    EXPECT_DOUBLE_EQ(value, -1000);
    EXPECT_FALSE(TryStrToFloat(QStringLiteral("0,25"), value));
    EXPECT_FALSE(TryStrToFloat(QStringLiteral("+-5"), value));
    EXPECT_TRUE(TryStrToFloat(QStringLiteral("+5"), value));
    EXPECT_DOUBLE_EQ(value, 5);
    // Texts that the C library reads as NaN or infinity, and numbers beyond a double.
    for (const char* text :
         {"nan", "NaN", "-nan", "nan(1)", "inf", "+INF", "-inf", "Infinity", "1e999", "-1e999"}) {
        // The 7 is a marker: a refused text must leave the caller's variable as it was.
        value = 7;
        EXPECT_FALSE(TryStrToFloat(QString::fromLatin1(text), value)) << text;
        EXPECT_EQ(value, 7) << text;
    }
    // Just under the largest double, about 1.797e308, so the range check must not refuse it.
    EXPECT_TRUE(TryStrToFloat(QStringLiteral("1.7e308"), value));
    try {
        StrToFloat(QStringLiteral("0,5"));
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "'0,5' is not a valid floating point value");
    }
}
