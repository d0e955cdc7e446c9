/*
 * Checks that XRegistry keeps grouped values in a settings file and falls back to the caller's
 * default when a value is missing or of the wrong kind. OpenKey comes before the reads and writes,
 * and a second registry object shows what really reached the store. One test plants its values
 * directly through QSettings, then follows them through the reads, the IgnoredValues list and a
 * corrected write.
 */
#include "util/XRegistry.h"

#include <QFileInfo>
#include <QSettings>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// The last two parts of the path name the settings folder and file, which is how the test below
// reaches the same store through QSettings.
const QString Key = QStringLiteral("\\Software\\Quillvane\\RegistryTest");

} // namespace

TEST(XRegistry, GroupedValuesPersistAndDefaultWhenMissing) {
    {
        // The block destroys this registry, so the values read afterwards come from the store and
        // not from the object that wrote them.
        XRegistry registry;
        registry.OpenKey(Key);
        EXPECT_EQ(registry.ReadGroupInteger(QStringLiteral("MIDI"), QStringLiteral("Channel"), 7),
                  7);
        EXPECT_EQ(registry.ReadGroupString(QStringLiteral("MIDI"), QStringLiteral("Output"),
                                           QStringLiteral("<None>")),
                  QStringLiteral("<None>"));
        registry.WriteGroupInteger(QStringLiteral("MIDI"), QStringLiteral("Channel"), 3);
        registry.WriteGroupString(QStringLiteral("MIDI"), QStringLiteral("Output"),
                                  QStringLiteral("Synth:Port 1"));
    }
    XRegistry registry;
    registry.OpenKey(Key);
    EXPECT_EQ(registry.ReadGroupInteger(QStringLiteral("MIDI"), QStringLiteral("Channel"), 0), 3);
    EXPECT_EQ(registry.ReadGroupString(QStringLiteral("MIDI"), QStringLiteral("Output"), {}),
              QStringLiteral("Synth:Port 1"));
}

// A value of the wrong kind reads as its default and is listed once; numbers that fit 32 bits
// are taken whatever their range.
TEST(XRegistry, AValueOfTheWrongKindReadsAsMissingAndIsListedOnce) {
    {
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, "Quillvane", "RegistryTest");
        // Removes what other tests have left under the same key. The end of the block destroys the
        // store object, which writes the values out before XRegistry opens them.
        store.clear();
        store.setValue("MIDI.DeviceID", "seven");
        // This is 2^32, one more than 32 bits can hold, while the values of Thru and Input below
        // are the two ends of the signed range and are accepted.
        store.setValue("MIDI.Channel", "4294967296");
        // Refused for its kind alone, since the same digits as a string would be a valid number.
        store.setValue("MIDI.SysExDelay", QByteArray("100"));
        store.setValue("MIDI.List", QStringList{"a", "b"});
        store.setValue("MIDI.Output", QByteArray("Synth"));
        store.setValue("MIDI.Thru", "-2147483648");
        store.setValue("MIDI.Input", "$7FFFFFFF");
    }
    XRegistry registry;
    registry.OpenKey(Key);
    // DeviceID is read twice to show that it is listed once. The smallest integer is written as a
    // subtraction because 2147483648 does not fit an int.
    const struct {
        const char* Name;
        std::int32_t Expected;
    } integers[] = {{"DeviceID", 5},           {"Channel", 5},
                    {"SysExDelay", 5},         {"DeviceID", 5},
                    {"Thru", -2147483647 - 1}, {"Input", 2147483647}};
    for (const auto& each : integers)
        EXPECT_EQ(registry.ReadGroupInteger("MIDI", each.Name, 5), each.Expected) << each.Name;
    EXPECT_EQ(registry.ReadGroupString("MIDI", "List", "none"), "none");
    EXPECT_EQ(registry.ReadGroupString("MIDI", "Output", "none"), "none");
    // The list follows the order of the first failed read, not that of the store.
    EXPECT_EQ(registry.IgnoredValues(),
              (QStringList{"MIDI.DeviceID", "MIDI.Channel", "MIDI.SysExDelay", "MIDI.List",
                           "MIDI.Output"}));
    EXPECT_TRUE(registry.FileName().endsWith("/Quillvane/RegistryTest.conf"));
    EXPECT_TRUE(QFileInfo(registry.FileName()).isAbsolute());

    // A proper number replaces the bad text. After Commit another registry sees it while this one
    // is still open, and has nothing to list.
    registry.WriteGroupInteger("MIDI", "DeviceID", 7);
    registry.Commit();
    XRegistry again;
    again.OpenKey(Key);
    EXPECT_EQ(again.ReadGroupInteger("MIDI", "DeviceID", 0), 7);
    EXPECT_TRUE(again.IgnoredValues().isEmpty());
}

TEST(GroupValueName, JoinsWithAPoint) {
    EXPECT_EQ(GroupValueName(QStringLiteral("MIDI"), QStringLiteral("Output")),
              QStringLiteral("MIDI.Output"));
}
