/*
 * Feeds settings text through ReadLookSettings and checks the global LookSettings that results,
 * along with the sizes derived from Scale. The global is shared by all the tests here, so the
 * fixture resets it on both sides of each one, and loops reset it again between cases where an
 * earlier value could hide a failure. The cases cover corrected, unusable and absent values, the
 * rounding and limits of scaled sizes, and the agreement between the documented settings file and
 * the built-in values.
 */
#include "interface/services/LookSettings.h"

#include "util/TPatchFile.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

class LookSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { LookSettings = TLookSettings{}; }
    void TearDown() override { LookSettings = TLookSettings{}; }

    // Passing flags also collects the synthesizer switches; with null only the look itself is
    // read. The text ends at its first zero byte, as QByteArray takes it as a C string.
    void Read(const char* text, TModelFlags* flags = nullptr) {
        TPatchFile file = TPatchFile::FromText(QByteArray(text));
        ReadLookSettings(file, flags);
    }
};

} // namespace

TEST_F(LookSettingsTest, MissingFileKeepsBuiltInValuesAndDerivesSizesAtScale100) {
    Read("");
    EXPECT_EQ(LookSettings.FontSize, 9);
    EXPECT_EQ(LookSettings.ColumnWidth, 151);
    // Half and quarter widths drop the fraction: 151 / 2 gives 75, and a quarter of 151 gives 37.
    EXPECT_EQ(LookSettings.HalfColumnWidth, 75);
    EXPECT_EQ(LookSettings.QuarterColumnWidth, 37);
    EXPECT_EQ(LookSettings.LabelWidth, 87);
    EXPECT_EQ(LookSettings.WindowColor, 0x202020u);
    EXPECT_FLOAT_EQ(LookSettings.Microscope, 0.01f);
}

// Zero, negative and non-numeric scales become 100, while positive ones below 10 are raised to 10.
// So 5 gives 10, but -5 gives 100.
TEST_F(LookSettingsTest, ScaleIsCorrected) {
    struct Case {
        const char* Text;
        std::int32_t Expected;
    };
    for (const Case& testCase : {Case{"0", 100}, Case{"-5", 100}, Case{"5", 10}, Case{"10", 10},
                                 Case{"11", 11}, Case{"1000", 1000}, Case{"abc", 100}}) {
        // Without this reset the 1000 of the row before could still be in place when "abc" is
        // read.
        LookSettings = TLookSettings{};
        Read(QByteArray("[Editor]\r\nScale=").append(testCase.Text).constData());
        EXPECT_EQ(LookSettings.Scale, testCase.Expected) << testCase.Text;
    }
    // The last row left the scale at 100, so the derived width must have followed it back to 151.
    EXPECT_EQ(LookSettings.ColumnWidth, 100 * 151 / 100);
    Read("[Editor]\r\nScale=1000\r\n");
    EXPECT_EQ(LookSettings.ColumnWidth, 1510);
}

// The lower-case names and the blanks around the equals sign also check that the reader accepts
// both. Fractions are dropped: 9 becomes 13.5 and then 13, 87 becomes 130.5 and then 130, and 151
// becomes 226.5 and then 226, whose half is 113 and quarter 56.
TEST_F(LookSettingsTest, SizesAtScale150) {
    Read("[editor]\r\nscale = 150\r\n");
    EXPECT_EQ(LookSettings.FontSize, 13);
    EXPECT_EQ(LookSettings.ButtonHeight, 24);
    EXPECT_EQ(LookSettings.ComboHeight, 24);
    EXPECT_EQ(LookSettings.SectionHeight, 24);
    EXPECT_EQ(LookSettings.SliderHeight, 24);
    EXPECT_EQ(LookSettings.EditWidth, 96);
    EXPECT_EQ(LookSettings.LabelWidth, 130);
    EXPECT_EQ(LookSettings.ColumnWidth, 226);
    EXPECT_EQ(LookSettings.HalfColumnWidth, 113);
    EXPECT_EQ(LookSettings.QuarterColumnWidth, 56);
}

// Exact arithmetic would make 53 percent of 100 equal 53, but 52 is expected, so replacing the
// calculation with size * scale / 100 in integers breaks that row. The fraction is cut toward
// zero: 10 percent of 9 gives 0, and 50 percent of -3 gives -1. A result beyond 32 bits stops at
// the limit, as doubling INT32_MIN shows.
TEST_F(LookSettingsTest, ScaledSizeRoundsInBinary) {
    struct Case {
        std::int32_t Scale;
        std::int32_t Size;
        std::int32_t Expected;
    };
    for (const Case& testCase :
         {Case{53, 100, 52}, Case{150, 9, 13}, Case{100, 151, 151}, Case{150, 16, 24},
          Case{200, 87, 174}, Case{10, 9, 0}, Case{100, INT32_MIN, INT32_MIN},
          Case{100, INT32_MAX, INT32_MAX}, Case{200, INT32_MIN, INT32_MIN}, Case{50, -3, -1}}) {
        // Set directly, since ScaledSize reads the global scale at the time of the call; no
        // settings text is involved.
        LookSettings.Scale = testCase.Scale;
        EXPECT_EQ(ScaledSize(testCase.Size), testCase.Expected)
            << testCase.Scale << "% of " << testCase.Size;
    }
}

// Found by fuzzing: a scale far past any screen. Sizes scaled beyond 32 bits must neither wrap
// nor turn negative, and a larger scale never gives smaller controls.
TEST_F(LookSettingsTest, AHugeScaleGivesSizesNoSmallerThanAThousandPercent) {
    TPatchFile file(QStringLiteral(CORVANEL_TEST_DATA "/fuzz/look_settings/huge-scale.ini"));
    ReadLookSettings(file, nullptr);
    // The bounds are the sizes at a scale of 1000: ten times 9, 16, 64, 87 and 151, then half and
    // a quarter of 1510 with the fraction dropped.
    EXPECT_GE(LookSettings.FontSize, 90);
    EXPECT_GE(LookSettings.SliderHeight, 160);
    EXPECT_GE(LookSettings.EditWidth, 640);
    EXPECT_GE(LookSettings.LabelWidth, 870);
    EXPECT_GE(LookSettings.ColumnWidth, 1510);
    EXPECT_GE(LookSettings.HalfColumnWidth, 755);
    EXPECT_GE(LookSettings.QuarterColumnWidth, 377);
}

// A dollar sign or 0x marks hexadecimal and plain digits are decimal, so all three spellings mean
// 255.
TEST_F(LookSettingsTest, ColoursInEveryIntegerForm) {
    for (const char* value : {"$0000FF", "0x0000FF", "255"}) {
        LookSettings = TLookSettings{};
        Read(QByteArray("[Editor]\r\nEditColor=").append(value).constData());
        EXPECT_EQ(LookSettings.EditColor, 0xFFu) << value;
    }
}

// A decimal comma and the word yes are not accepted, so those keys keep their built-in values. A
// negative sensitivity is taken as it stands, and a switch counts any non-zero number such as 2 as
// on.
TEST_F(LookSettingsTest, WrongKindsCountAsMissing) {
    Read("[Editor]\r\nMicroscope=0,5\r\nFlatSliders=yes\r\nKnobSensitivity=-3\r\n"
         "LegacyTab=2\r\n");
    EXPECT_FLOAT_EQ(LookSettings.Microscope, 0.01f);
    EXPECT_FALSE(LookSettings.FlatSliders);
    EXPECT_EQ(LookSettings.KnobSensitivity, -3);
    EXPECT_TRUE(LookSettings.LegacyTab);
    // These parse as floating-point text but give no finite float; 1e39 is above the float maximum
    // of about 3.4e38.
    for (const char* unusable : {"nan", "inf", "-inf", "1e39"}) {
        Read(QByteArray("[Editor]\r\nMicroscope=").append(unusable).constData());
        EXPECT_FLOAT_EQ(LookSettings.Microscope, 0.01f) << unusable;
    }
    Read("[Editor]\r\nMicroscope=0.25\r\n");
    EXPECT_FLOAT_EQ(LookSettings.Microscope, 0.25f);
}

// FlatSliders has no fixed fallback: when the key is absent the value already in the global stays,
// so a caller can choose its own default before reading.
TEST_F(LookSettingsTest, FlatSlidersKeepsTheValueSetBeforeReading) {
    LookSettings.FlatSliders = true;
    Read("[Editor]\r\nScale=100\r\n");
    EXPECT_TRUE(LookSettings.FlatSliders);
    Read("[Editor]\r\nFlatSliders=0\r\n");
    EXPECT_FALSE(LookSettings.FlatSliders);
}

TEST_F(LookSettingsTest, ExternalControlStaysOffAndSynthesizerFlagsAreRead) {
    TModelFlags synthesizer;
    Read("[Editor]\r\nAutomation=1\r\nEditAutomation=1\r\nExternalControl=1\r\n"
         "ExternalAutoFocus=1\r\n",
         &synthesizer);
    EXPECT_TRUE(synthesizer.Automation);
    EXPECT_TRUE(synthesizer.EditAutomation);
    // The text asks for 1, yet the flag must stay off. ExternalAutoFocus does not follow its key
    // either: 1 ends as false here, and 0 ends as true in the read without flags below.
    EXPECT_FALSE(synthesizer.ExternalControl);
    EXPECT_FALSE(LookSettings.ExternalAutoFocus);

    LookSettings = TLookSettings{};
    Read("[Editor]\r\nExternalAutoFocus=0\r\n");
    EXPECT_TRUE(LookSettings.ExternalAutoFocus);
}

// The installed look-and-feel file documents every key with its built-in value, commented out:
// with every key switched on it must read exactly as the built-in look of the editor.
TEST_F(LookSettingsTest, DocumentedFileHoldsEveryKeyWithItsBuiltInValue) {
    QFile documented(QStringLiteral(CORVANEL_SOURCE_DIR "/packaging/Corvanel.ini"));
    ASSERT_TRUE(documented.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(documented.readAll());
    // Only a semicolon directly followed by a name and an equals sign counts as a switched-off
    // key, so prose after "; " is skipped. The multiline option lets ^ match at every line start.
    const QRegularExpression commented(QStringLiteral("^;(\\w+)="),
                                       QRegularExpression::MultilineOption);
    QStringList keys;
    for (const auto& match : commented.globalMatch(text))
        keys << match.captured(1);
    const QStringList expected = {
        "CPUOverload",     "BottomButtons",     "ComboSort",     "FlatSliders",
        "KnobSensitivity", "ScrollSensitivity", "LegacyParams",  "LegacyTab",
        "LockRefresh",     "Microscope",        "Randomizer",    "Scale",
        "Shortcuts",       "TouchScreen",       "Automation",    "EditAutomation",
        "ExternalControl", "ExternalAutoFocus", "EditColor",     "FontColor",
        "FrameColor",      "KnobColor",         "OverflowColor", "SliderColor",
        "SectionColor",    "HiddenColor",       "ValueColor",    "WindowColor",
        "AuxColor1",       "AuxColor2",         "AuxColor3",     "AuxColor4"};
    // The lists are compared in order, so a new key has to be added at the same place in the file
    // and in the expected list.
    EXPECT_EQ(keys, expected);

    QString uncommented = text;
    // Puts back the captured name without its semicolon, which switches on every key found above
    // and leaves its value alone.
    uncommented.replace(commented, QStringLiteral("\\1="));
    TLookSettings editorDefaults;
    editorDefaults.FlatSliders = true;
    LookSettings = TLookSettings{};
    TModelFlags synthesizer;
    Read(uncommented.toLatin1().constData(), &synthesizer);
    LookSettings.ExternalAutoFocus = editorDefaults.ExternalAutoFocus;
    // A fresh TLookSettings has this off, so true can only have come from the file's text.
    EXPECT_TRUE(LookSettings.FlatSliders);
    EXPECT_EQ(LookSettings.Scale, editorDefaults.Scale);
    EXPECT_FLOAT_EQ(LookSettings.Microscope, editorDefaults.Microscope);
    const TColor colors[][2] = {{LookSettings.EditColor, editorDefaults.EditColor},
                                {LookSettings.FontColor, editorDefaults.FontColor},
                                {LookSettings.FrameColor, editorDefaults.FrameColor},
                                {LookSettings.KnobColor, editorDefaults.KnobColor},
                                {LookSettings.OverflowColor, editorDefaults.OverflowColor},
                                {LookSettings.SliderColor, editorDefaults.SliderColor},
                                {LookSettings.SectionColor, editorDefaults.SectionColor},
                                {LookSettings.HiddenColor, editorDefaults.HiddenColor},
                                {LookSettings.ValueColor, editorDefaults.ValueColor},
                                {LookSettings.WindowColor, editorDefaults.WindowColor}};
    for (const auto& pair : colors)
        EXPECT_EQ(pair[0], pair[1]);
    const bool switches[][2] = {{LookSettings.BottomButtons, editorDefaults.BottomButtons},
                                {LookSettings.ComboSort, editorDefaults.ComboSort},
                                {LookSettings.LegacyTab, editorDefaults.LegacyTab},
                                {LookSettings.Shortcuts, editorDefaults.Shortcuts},
                                {LookSettings.TouchScreen, editorDefaults.TouchScreen}};
    for (const auto& pair : switches)
        EXPECT_EQ(pair[0], pair[1]);
    EXPECT_EQ(LookSettings.KnobSensitivity, editorDefaults.KnobSensitivity);
    EXPECT_EQ(LookSettings.ScrollSensitivity, editorDefaults.ScrollSensitivity);
    EXPECT_FALSE(synthesizer.Automation);
}
