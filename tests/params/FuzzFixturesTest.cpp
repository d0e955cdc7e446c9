// Item texts that fuzzing found to break the item markup, kept as files under
// tests/data/fuzz/combo_markup and replayed here, also in the sanitizer builds, where
// arithmetic that runs past 32 bits stops the test.

#include "interface/params/ComboItems.h"
#include "util/FileBytes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

TComboItems FixtureLines(const char* name) {
    return SplitComboItems(QString::fromUtf8(ReadFileBytes(
        QStringLiteral(CORVANEL_TEST_DATA "/fuzz/combo_markup/") + QLatin1String(name))));
}

} // namespace

// Marks at the ends of the 32-bit range: numbering on past the last value, or a step from a base
// past either end, either numbers every line or raises the conversion error.
TEST(ComboMarkupFuzzFixtures, MarksAtTheEndsOfTheRangeNumberEveryLineOrRaise) {
    for (const char* name : {"counter-past-top.txt", "step-past-top.txt", "step-past-bottom.txt"}) {
        SCOPED_TRACE(name);
        const TComboItems lines = FixtureLines(name);
        try {
            EXPECT_EQ(ApplyComboMarkup(lines, false).size(), lines.size());
        } catch (const std::runtime_error& error) {
            EXPECT_THAT(error.what(), ::testing::HasSubstr("is not a valid integer value"));
        }
    }
}
