// Item texts that fuzzing found to break the item markup, kept as files under
// tests/data/fuzz/combo_markup and replayed here, also in the sanitizer builds, where
// arithmetic that runs past 32 bits stops the test.

#include "interface/params/ComboItems.h"
#include "util/FileBytes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

TComboItems FixtureLines(const char* Name) {
    return SplitComboItems(QString::fromUtf8(ReadFileBytes(
        QStringLiteral(CORVANEL_TEST_DATA "/fuzz/combo_markup/") + QLatin1String(Name))));
}

} // namespace

// Marks at the ends of the 32-bit range: numbering on past the last value, or a step from a base
// past either end, either numbers every line or raises the conversion error.
TEST(ComboMarkupFuzzFixtures, MarksAtTheEndsOfTheRangeNumberEveryLineOrRaise) {
    for (const char* Name : {"counter-past-top.txt", "step-past-top.txt", "step-past-bottom.txt"}) {
        SCOPED_TRACE(Name);
        const TComboItems Lines = FixtureLines(Name);
        try {
            EXPECT_EQ(ApplyComboMarkup(Lines, false).size(), Lines.size());
        } catch (const std::runtime_error& Error) {
            EXPECT_THAT(Error.what(), ::testing::HasSubstr("is not a valid integer value"));
        }
    }
}
