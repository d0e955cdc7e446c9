/*
 * Checks the static tables that tie each sound parameter to its byte in a patch, its controller
 * number and its key in a bank file. The first four tests walk ParameterTable() and split its rows
 * in two: rows with a byte of 0 or more describe the sound, and rows with a Setting describe the
 * device. The last test compares BankKeys() with a written-out list, so a renamed or moved key
 * fails here. Most failures print the row's Label, because the loops carry on past a bad row.
 */
#include "model/ParameterTable.h"

#include "model/XPatch.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <set>

TEST(ParameterTable, BindsEverySoundByteOnceWithAControllerNumberOfItsOwn) {
    std::set<int> bytes;
    std::set<int> controllerNumbers;
    for (const XParameterRow& row : ParameterTable()) {
        if (row.Byte < 0)
            continue;
        // insert() reports false in second when the value is already present, so a byte or
        // controller number shared by two rows fails at the later row.
        EXPECT_TRUE(bytes.insert(row.Byte).second) << row.Label;
        EXPECT_TRUE(controllerNumbers.insert(row.ControllerNumber).second) << row.Label;
        EXPECT_EQ(row.Setting, XDeviceSetting::None) << row.Label;
        EXPECT_NE(QString::fromLatin1(row.Group), QString()) << row.Label;
    }
    // Negative bytes were skipped and duplicates collapse, so this size together with a largest
    // byte of PatchByteCount - 1 leaves no gap in the range from 0.
    EXPECT_EQ(bytes.size(), std::size_t(PatchByteCount));
    EXPECT_EQ(*bytes.rbegin(), PatchByteCount - 1);
}

TEST(ParameterTable, DeviceRowsHaveNoByteNoControllerAndNeverSend) {
    int deviceRows = 0;
    for (const XParameterRow& row : ParameterTable()) {
        if (row.Setting == XDeviceSetting::None)
            continue;
        ++deviceRows;
        EXPECT_EQ(row.Byte, -1) << row.Label;
        EXPECT_EQ(row.ControllerNumber, 0) << row.Label;
        EXPECT_FALSE(row.Sends) << row.Label;
    }
    EXPECT_EQ(deviceRows, 6);
}

TEST(ParameterTable, OnlySplitKeyReceivesWithoutSending) {
    for (const XParameterRow& row : ParameterTable()) {
        if (row.Byte >= 0) {
            // The comparison works both ways: the row of byte 9 must not send, and every other
            // sound row must.
            EXPECT_EQ(row.Sends, row.Byte != 9) << row.Label;
        }
    }
}

TEST(ParameterTable, ListsHoldOneEntryPerValueAndResetInsideTheirRange) {
    for (const XParameterRow& row : ParameterTable()) {
        if (row.Kind != XRowKind::List && row.Kind != XRowKind::Knob)
            continue;
        EXPECT_GE(row.ResetValue, row.Min) << row.Label;
        EXPECT_LE(row.ResetValue, row.Max) << row.Label;
        // A list without Items has no text to count, but its reset value was still checked above.
        // With Items, n separators give n + 1 entries, so a range of 0 to 3 needs three '\r'.
        if (row.Kind == XRowKind::List && row.Items != nullptr) {
            EXPECT_EQ(QString::fromLatin1(row.Items).split(QLatin1Char('\r')).size(),
                      row.Max - row.Min + 1)
                << row.Label;
        }
    }
}

TEST(BankKeys, FollowTheColumnsInByteOrderAfterTheName) {
    const QStringList expected = {"Name",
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
    // The -1 belongs to Name, which has no sound byte. Byte 13, Strings.Balance, stands between 5
    // and 6 with the other Strings keys, so the column order is not plain byte order.
    const std::vector<int> expectedBytes = {-1, 0, 1, 2,  3,  4,  5,  13, 6,
                                            7,  8, 9, 10, 11, 12, 14, 15, 16};
    QStringList keys;
    std::vector<int> bytes;
    for (const XBankKey& key : BankKeys()) {
        keys << key.Key;
        bytes.push_back(key.Byte);
    }
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(bytes, expectedBytes);
}
