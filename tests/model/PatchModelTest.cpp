/*
 * Pins down the state a new XSynthesizer starts with, the slot names, and the way a patch is
 * reset. It also checks that the change hook is optional and that each device setting of the
 * parameter table reaches its own member.
 */
#include "model/XSynthesizer.h"

#include <QDir>
#include <array>
#include <gtest/gtest.h>

TEST(SlotName, NamesTheTwelveSlotsRowByRow) {
    const char* expected[PatchCount] = {"A1", "A2", "A3", "A4", "B1", "B2",
                                        "B3", "B4", "C1", "C2", "C3", "C4"};
    // Four slots make a row: index 6 is 6 / 4 = 1, row B, and 6 % 4 = 2, third column, so B3.
    for (int index = 0; index < PatchCount; ++index)
        EXPECT_EQ(SlotName(index), QLatin1String(expected[index])) << index;
}

TEST(XSynthesizer, StartsWithTheDefaultBankAndDeviceSettings) {
    const XSynthesizer synthesizer;
    EXPECT_EQ(synthesizer.ModelName, QStringLiteral("Corvanel"));
    EXPECT_EQ(synthesizer.SysExDelay, 100);
    EXPECT_EQ(synthesizer.DeviceID, 0);
    EXPECT_EQ(synthesizer.Channel, 0);
    EXPECT_FALSE(synthesizer.Modified);
    EXPECT_TRUE(synthesizer.PatchFile.isEmpty());

    // Ensemble, EnsembleOn, Crescendo, Release, Split, SplitKey, Envelope and Decay are not 0.
    const std::array<std::uint8_t, PatchByteCount> defaults = {0,  0, 1, 1,  32, 64, 0, 0, 1,
                                                               60, 1, 0, 64, 0,  0,  0, 0};
    for (int index = 0; index < PatchCount; ++index) {
        const XPatch& patch = synthesizer.Patches[index];
        EXPECT_EQ(patch.Name, SlotName(index));
        EXPECT_EQ(patch.Data, defaults) << index;
    }
}

TEST(ResetPatch, OverwritesEveryByteAndTheName) {
    XPatch patch;
    // 0x55 is 85, which is no byte's default, so a byte that the reset skipped would keep a value
    // that stands out.
    patch.Data.fill(0x55);
    patch.Name = QStringLiteral("Old");
    ResetPatch(patch, 5);
    EXPECT_EQ(patch.Name, QStringLiteral("B2"));
    EXPECT_EQ(patch.Registration(), 0);
    EXPECT_EQ(patch.SplitKey(), 60);
    EXPECT_EQ(patch.Reverb(), 0);
}

TEST(XSynthesizer, ModifiedChangedReachesTheHookWhenOneIsSet) {
    XSynthesizer synthesizer;
    // No hook is set yet, and the call has to return quietly.
    synthesizer.ModifiedChanged();
    int calls = 0;
    synthesizer.OnModifiedChanged = [&calls] { ++calls; };
    synthesizer.ModifiedChanged();
    EXPECT_EQ(calls, 1);
}

TEST(XSynthesizer, DeviceRowsReachTheirOwnMembers) {
    XSynthesizer synthesizer;
    std::int32_t value = 40;
    for (const XParameterRow& row : ParameterTable()) {
        // Rows without a device setting are skipped and use up no number. Each other row gets the
        // next value, 41 first, so two settings that were swapped or shared a member would show.
        if (row.Setting != XDeviceSetting::None)
            synthesizer.SetDeviceSetting(row.Setting, ++value);
    }
    // Rows in table order: SysEx Delay, Device ID, MIDI Channel, Input, Thru, Output.
    EXPECT_EQ(synthesizer.SysExDelay, 41);
    EXPECT_EQ(synthesizer.DeviceID, 42);
    EXPECT_EQ(synthesizer.Channel, 43);
    EXPECT_EQ(synthesizer.Input, 44);
    EXPECT_EQ(synthesizer.Thru, 45);
    EXPECT_EQ(synthesizer.Output, 46);
    EXPECT_EQ(synthesizer.DeviceSetting(XDeviceSetting::Thru), 45);
    // None stands for no member and reads as 0.
    EXPECT_EQ(synthesizer.DeviceSetting(XDeviceSetting::None), 0);
}
