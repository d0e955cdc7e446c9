// Look-and-feel files that fuzzing found to break the reader, kept as files under
// tests/data/fuzz/look_settings and replayed here, also in the sanitizer builds.

#include "interface/LookSettings.h"
#include "util/TPatchFile.h"

#include <gtest/gtest.h>

namespace {

class LookSettingsFuzzFixtures : public ::testing::Test {
protected:
    void SetUp() override { LookSettings = TLookSettings{}; }
    void TearDown() override { LookSettings = TLookSettings{}; }

    static void Read(const char* Name) {
        TPatchFile File(QStringLiteral(CORVANEL_TEST_DATA "/fuzz/look_settings/") +
                        QLatin1String(Name));
        ReadLookSettings(nullptr, File);
    }
};

} // namespace

// A scale far past any screen: sizes scaled beyond 32 bits must neither wrap nor turn negative,
// and a larger scale never gives smaller controls.
TEST_F(LookSettingsFuzzFixtures, AHugeScaleGivesSizesNoSmallerThanAThousandPercent) {
    Read("huge-scale.ini");
    EXPECT_GE(LookSettings.FontSize, 90);
    EXPECT_GE(LookSettings.SliderHeight, 160);
    EXPECT_GE(LookSettings.EditWidth, 640);
    EXPECT_GE(LookSettings.LabelWidth, 870);
    EXPECT_GE(LookSettings.ColumnWidth, 1510);
    EXPECT_GE(LookSettings.HalfColumnWidth, 755);
    EXPECT_GE(LookSettings.QuarterColumnWidth, 377);
}
