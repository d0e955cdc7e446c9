/*
 * Checks how a combo box's item text becomes a list of texts and values. SplitComboItems cuts the
 * text into lines numbered from 0, and ApplyComboMarkup then reads the marks in them, which
 * rename, renumber or remove items. Sorting and searching work on the finished list. Pairs and
 * Marked reduce the results to text and value pairs that can be compared directly.
 */
#include "interface/params/ComboItems.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

using TPairs = std::vector<std::pair<QString, int>>;

TPairs Pairs(const TComboItems& items) {
    TPairs result;
    for (const XComboItem& item : items)
        result.emplace_back(item.Text, item.Value);
    return result;
}

TPairs Marked(const QString& text, bool hideDashed = false) {
    return Pairs(ApplyComboMarkup(SplitComboItems(text), hideDashed));
}

TEST(ComboItems, SplitAcceptsEveryLineBreakAndIgnoresAFinalOne) {
    // The "\r\n" counts as one break, so the "\n" after it yields the empty item 1, while the
    // final break adds no item.
    const TPairs expected{{"a", 0}, {"", 1}, {"b", 2}, {"c", 3}};
    EXPECT_EQ(Pairs(SplitComboItems("a\r\n\nb\rc\r\n")), expected);
    EXPECT_TRUE(SplitComboItems("").empty());
}

struct TMarkupCase {
    const char* Text;
    bool HideDashed;
    TPairs Expected;
};

TEST(ComboItems, MarkupRules) {
    // A removed line still uses up its number, which is why B gets 2 after a gap. With "@" the
    // value is the line's index plus the number minus 1: "Zero#@+5" gives 0 + 5 - 1 = 4, and z in
    // the fourth line gives 3 + 2 - 1 = 4. Hiding dashed items drops "-x" but keeps a lone "-".
    const TMarkupCase cases[] = {
        {"Off\nOn", false, {{"Off", 0}, {"On", 1}}},
        {"Low#10\nMid\nHigh", false, {{"Low", 10}, {"Mid", 11}, {"High", 12}}},
        {"A\n_gap\nB", false, {{"A", 0}, {"B", 2}}},
        {"A\n\nB", false, {{"A", 0}, {"B", 2}}},
        {"Zero#@+5", false, {{"Zero", 4}}},
        {"C\\#1", false, {{"C#1", 0}}},
        // Only the first "#" counts: an escaped one leaves the whole line without a mark.
        {"C\\#1#5\nD", false, {{"C#1#5", 0}, {"D", 1}}},
        {"-x\n-\ny", false, {{"x", 0}, {"-", 1}, {"y", 2}}},
        {"-x\n-\ny", true, {{"-", 1}, {"y", 2}}},
        // "+" leaves the counter alone; lines without a mark keep their index until a number sets
        // it.
        {"a#+7\nb\nc#3\nd", false, {{"a", 7}, {"b", 1}, {"c", 3}, {"d", 4}}},
        // "@" moves the base to the line's own position, counted before removals.
        {"_\nx\ny#@+0\nz#@+2", false, {{"x", 1}, {"y", 1}, {"z", 4}}},
        {"p#+\nq#", false, {{"p", 0}, {"q", 1}}},
        {"h#$10\ni", false, {{"h", 16}, {"i", 17}}},
        // Numbering past either end of the 32-bit range wraps around.
        {"On#2147483647\nNext", false, {{"On", 2147483647}, {"Next", -2147483647 - 1}}},
        {"z#@+-2147483648", false, {{"z", 2147483647}}},
        {"x\ny\nz#@+2147483647", false, {{"x", 0}, {"y", 1}, {"z", -2147483647 - 1}}},
    };
    for (const TMarkupCase& testCase : cases)
        EXPECT_EQ(Marked(testCase.Text, testCase.HideDashed), testCase.Expected) << testCase.Text;
}

TEST(ComboItems, MarkWithoutAnIntegerFails) {
    for (const char* text : {"a#x", "a#+y", "a#@z"}) {
        try {
            Marked(text);
            ADD_FAILURE() << text;
        } catch (const std::runtime_error& error) {
            EXPECT_STRNE(error.what(), "") << text;
            EXPECT_TRUE(QString(error.what()).contains("is not a valid integer value")) << text;
        }
    }
}

TEST(ComboItems, SortIgnoresCaseAndKeepsValues) {
    TComboItems items = ApplyComboMarkup(SplitComboItems("b\nA\nc"), false);
    SortComboItems(items);
    // Each value moves with its text: A was the second line and keeps 1 at the top of the list.
    EXPECT_EQ(Pairs(items), (TPairs{{"A", 1}, {"b", 0}, {"c", 2}}));
}

TEST(ComboItems, FindTakesTheFirstItemWithTheValue) {
    const TComboItems items{{"a", 3}, {"b", 5}, {"c", 5}};
    // The answer is a position in the list, not a value, and -1 means that no item has the value.
    EXPECT_EQ(FindComboValue(items, 5), 1);
    EXPECT_EQ(FindComboValue(items, 4), -1);
}

} // namespace
