#include "util/XRegistry.h"

#include <QSettings>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

const QString Key = QStringLiteral("\\Software\\Quillvane\\RegistryTest");

} // namespace

TEST(XRegistry, GroupedValuesPersistAndDefaultWhenMissing) {
    {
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

TEST(XRegistry, ValueOfTheWrongKindRaisesAnErrorNamingIt) {
    {
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, "Quillvane", "RegistryTest");
        store.setValue("MIDI.DeviceID", "seven");
        store.setValue("MIDI.List", QStringList{"a", "b"});
    }
    XRegistry registry;
    registry.OpenKey(Key);
    try {
        registry.ReadGroupInteger(QStringLiteral("MIDI"), QStringLiteral("DeviceID"), 0);
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Invalid data type for 'MIDI.DeviceID'");
    }
    EXPECT_THROW(registry.ReadGroupString(QStringLiteral("MIDI"), QStringLiteral("List"), {}),
                 std::runtime_error);
}

TEST(GroupValueName, JoinsWithAPoint) {
    EXPECT_EQ(GroupValueName(QStringLiteral("MIDI"), QStringLiteral("Output")),
              QStringLiteral("MIDI.Output"));
}
