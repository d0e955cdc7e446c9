#include "util/XRegistry.h"

#include <QSettings>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

const QString Key = QStringLiteral("\\Software\\Quillvane\\RegistryTest");

} // namespace

TEST(XRegistry, GroupedValuesPersistAndDefaultWhenMissing) {
    {
        XRegistry Registry;
        Registry.OpenKey(Key);
        EXPECT_EQ(Registry.ReadGroupInteger(QStringLiteral("MIDI"), QStringLiteral("Channel"), 7),
                  7);
        EXPECT_EQ(Registry.ReadGroupString(QStringLiteral("MIDI"), QStringLiteral("Output"),
                                           QStringLiteral("<None>")),
                  QStringLiteral("<None>"));
        Registry.WriteGroupInteger(QStringLiteral("MIDI"), QStringLiteral("Channel"), 3);
        Registry.WriteGroupString(QStringLiteral("MIDI"), QStringLiteral("Output"),
                                  QStringLiteral("Synth:Port 1"));
    }
    XRegistry Registry;
    Registry.OpenKey(Key);
    EXPECT_EQ(Registry.ReadGroupInteger(QStringLiteral("MIDI"), QStringLiteral("Channel"), 0), 3);
    EXPECT_EQ(Registry.ReadGroupString(QStringLiteral("MIDI"), QStringLiteral("Output"), {}),
              QStringLiteral("Synth:Port 1"));
}

TEST(XRegistry, ValueOfTheWrongKindRaisesAnErrorNamingIt) {
    {
        QSettings Store(QSettings::NativeFormat, QSettings::UserScope, "Quillvane", "RegistryTest");
        Store.setValue("MIDI.DeviceID", "seven");
        Store.setValue("MIDI.List", QStringList{"a", "b"});
    }
    XRegistry Registry;
    Registry.OpenKey(Key);
    try {
        Registry.ReadGroupInteger(QStringLiteral("MIDI"), QStringLiteral("DeviceID"), 0);
        FAIL() << "no error";
    } catch (const std::runtime_error& Error) {
        EXPECT_STREQ(Error.what(), "Invalid data type for 'MIDI.DeviceID'");
    }
    EXPECT_THROW(Registry.ReadGroupString(QStringLiteral("MIDI"), QStringLiteral("List"), {}),
                 std::runtime_error);
}

TEST(GroupValueName, JoinsWithAPoint) {
    EXPECT_EQ(GroupValueName(QStringLiteral("MIDI"), QStringLiteral("Output")),
              QStringLiteral("MIDI.Output"));
}
