#include "editor/model/ParameterTable.h"

#include "editor/model/XPatch.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <set>

TEST(ParameterTable, BindsEverySoundByteOnceWithAControllerNumberOfItsOwn) {
    std::set<int> Bytes;
    std::set<int> ControllerNumbers;
    for (const XParameterRow& Row : ParameterTable()) {
        if (Row.Byte < 0)
            continue;
        EXPECT_TRUE(Bytes.insert(Row.Byte).second) << Row.Label;
        EXPECT_TRUE(ControllerNumbers.insert(Row.ControllerNumber).second) << Row.Label;
        EXPECT_EQ(Row.Setting, XDeviceSetting::None) << Row.Label;
        EXPECT_NE(QString::fromLatin1(Row.Group), QString()) << Row.Label;
    }
    EXPECT_EQ(Bytes.size(), std::size_t(PatchByteCount));
    EXPECT_EQ(*Bytes.rbegin(), PatchByteCount - 1);
}

TEST(ParameterTable, DeviceRowsHaveNoByteNoControllerAndNeverSend) {
    int DeviceRows = 0;
    for (const XParameterRow& Row : ParameterTable()) {
        if (Row.Setting == XDeviceSetting::None)
            continue;
        ++DeviceRows;
        EXPECT_EQ(Row.Byte, -1) << Row.Label;
        EXPECT_EQ(Row.ControllerNumber, 0) << Row.Label;
        EXPECT_FALSE(Row.Sends) << Row.Label;
    }
    EXPECT_EQ(DeviceRows, 6);
}

TEST(ParameterTable, OnlySplitKeyReceivesWithoutSending) {
    for (const XParameterRow& Row : ParameterTable()) {
        if (Row.Byte >= 0) {
            EXPECT_EQ(Row.Sends, Row.Byte != 9) << Row.Label;
        }
    }
}

TEST(ParameterTable, ListsHoldOneEntryPerValueAndResetInsideTheirRange) {
    for (const XParameterRow& Row : ParameterTable()) {
        if (Row.Kind != XRowKind::List && Row.Kind != XRowKind::Knob)
            continue;
        EXPECT_GE(Row.ResetValue, Row.Min) << Row.Label;
        EXPECT_LE(Row.ResetValue, Row.Max) << Row.Label;
        if (Row.Kind == XRowKind::List && Row.Items != nullptr) {
            EXPECT_EQ(QString::fromLatin1(Row.Items).split(QLatin1Char('\r')).size(),
                      Row.Max - Row.Min + 1)
                << Row.Label;
        }
    }
}

TEST(BankKeys, FollowTheColumnsInByteOrderAfterTheName) {
    const QStringList Expected = {"Name",
                                  "Strings.Registration",
                                  "Strings.Octave",
                                  "Strings.Ensemble",
                                  "Strings.EnsembleOn",
                                  "Strings.Crescendo",
                                  "Strings.Release",
                                  "Strings.Balance",
                                  "Solo.Tone",
                                  "Solo.Tremolo",
                                  "Solo.Split",
                                  "Solo.SplitKey",
                                  "Solo.Envelope",
                                  "Solo.Attack",
                                  "Solo.Decay",
                                  "Effects.Animate",
                                  "Effects.Phaser",
                                  "Effects.Reverb"};
    const std::vector<int> ExpectedBytes = {-1, 0, 1, 2,  3,  4,  5,  13, 6,
                                            7,  8, 9, 10, 11, 12, 14, 15, 16};
    QStringList Keys;
    std::vector<int> Bytes;
    for (const XBankKey& Key : BankKeys()) {
        Keys << Key.Key;
        Bytes.push_back(Key.Byte);
    }
    EXPECT_EQ(Keys, Expected);
    EXPECT_EQ(Bytes, ExpectedBytes);
}
