#include "editor/model/XSynthesizer.h"

#include <QDir>
#include <array>
#include <gtest/gtest.h>

TEST(SlotName, NamesTheTwelveSlotsRowByRow) {
    const char* Expected[PatchCount] = {"A1", "A2", "A3", "A4", "B1", "B2",
                                        "B3", "B4", "C1", "C2", "C3", "C4"};
    for (int Index = 0; Index < PatchCount; ++Index)
        EXPECT_EQ(SlotName(Index), QLatin1String(Expected[Index])) << Index;
}

TEST(XSynthesizer, StartsWithTheDefaultBankAndDeviceSettings) {
    const XSynthesizer Synthesizer;
    EXPECT_EQ(Synthesizer.ModelName, QStringLiteral("Corvanel"));
    EXPECT_EQ(Synthesizer.SysExDelay, 100);
    EXPECT_EQ(Synthesizer.DeviceID, 0);
    EXPECT_EQ(Synthesizer.Channel, 0);
    ASSERT_NE(Synthesizer.Multi, nullptr);
    EXPECT_FALSE(Synthesizer.Multi->Modified);
    EXPECT_TRUE(Synthesizer.PatchFile.isEmpty());

    // Ensemble, EnsembleOn, Crescendo, Release, Split, SplitKey, Envelope and Decay are not 0.
    const std::array<std::uint8_t, PatchByteCount> Defaults = {0,  0, 1, 1,  32, 64, 0, 0, 1,
                                                               60, 1, 0, 64, 0,  0,  0, 0};
    for (int Index = 0; Index < PatchCount; ++Index) {
        const XPatch& Patch = Synthesizer.Patches[Index];
        EXPECT_EQ(Patch.Name, SlotName(Index));
        EXPECT_TRUE(std::equal(Defaults.begin(), Defaults.end(), Patch.Bytes())) << Index;
    }
}

TEST(ResetPatch, OverwritesEveryByteAndTheName) {
    XPatch Patch;
    std::fill_n(Patch.Bytes(), PatchByteCount, 0x55);
    Patch.Name = QStringLiteral("Old");
    ResetPatch(Patch, 5);
    EXPECT_EQ(Patch.Name, QStringLiteral("B2"));
    EXPECT_EQ(Patch.Registration, 0);
    EXPECT_EQ(Patch.SplitKey, 60);
    EXPECT_EQ(Patch.Reverb, 0);
}

TEST(XSynthesizer, ModifiedChangedReachesTheHookWhenOneIsSet) {
    XSynthesizer Synthesizer;
    Synthesizer.ModifiedChanged();
    int Calls = 0;
    Synthesizer.OnModifiedChanged = [&Calls] { ++Calls; };
    Synthesizer.ModifiedChanged();
    EXPECT_EQ(Calls, 1);
}

TEST(XSynthesizer, DeviceRowsReachTheirOwnMembers) {
    XSynthesizer Synthesizer;
    std::int32_t Value = 40;
    for (const XParameterRow& Row : ParameterTable()) {
        if (Row.Setting != XDeviceSetting::None)
            Synthesizer.SetDeviceSetting(Row.Setting, ++Value);
    }
    // Rows in table order: SysEx Delay, Device ID, MIDI Channel, Input, Thru, Output.
    EXPECT_EQ(Synthesizer.SysExDelay, 41);
    EXPECT_EQ(Synthesizer.DeviceID, 42);
    EXPECT_EQ(Synthesizer.Channel, 43);
    EXPECT_EQ(Synthesizer.Input, 44);
    EXPECT_EQ(Synthesizer.Thru, 45);
    EXPECT_EQ(Synthesizer.Output, 46);
    EXPECT_EQ(Synthesizer.DeviceSetting(XDeviceSetting::Thru), 45);
    EXPECT_EQ(Synthesizer.DeviceSetting(XDeviceSetting::None), 0);
}
