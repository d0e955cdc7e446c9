/*
 * Defines the editor's rows as one constant array and derives the bank file keys from it. Small
 * builder functions fill in what rows of a kind share; fields they leave out keep the defaults of
 * XParameterRow, so a row without a patch byte has Byte -1. The key list is built from the array
 * on the first call of BankKeys, and BankKeyOfByte indexes that same list by byte. Changing a
 * row's column, byte, group, field or range therefore also changes the bank file keys, their order
 * or their limits.
 */
#include "model/ParameterTable.h"

#include "model/XPatch.h"

#include <QLatin1StringView>
#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

namespace {

using enum XRowKind;

// An entry's position, counted from 0, is the value it stands for: 0 shows as "1" and 15 as "16",
// hence the Max of 15 in the channel row.
constexpr const char* ChannelItems = "1\r2\r3\r4\r5\r6\r7\r8\r9\r10\r11\r12\r13\r14\r15\r16";

constexpr XParameterRow SectionRow(int column, const char* label) {
    return {.Column = column, .Kind = Section, .Label = label};
}

constexpr XParameterRow KnobRow(int column, const char* label, int byte, int controllerNumber,
                                int resetValue, const char* group, const char* field) {
    return {.Column = column,
            .Kind = Knob,
            .Label = label,
            .Byte = byte,
            .ControllerNumber = controllerNumber,
            .Max = 127,
            .ResetValue = resetValue,
            .Sends = true,
            .Group = group,
            .Field = field};
}

// Works on its own copy of the row, so it can wrap a builder call inside the constant table.
constexpr XParameterRow Marked(XParameterRow row) {
    row.MarkerLook = true;
    return row;
}

// max is the highest value, one less than the number of entries in items: "Base\rBoth\r8va" has
// three entries and a max of 2.
constexpr XParameterRow ListRow(int column, const char* label, int byte, int controllerNumber,
                                const char* items, int max, int resetValue, const char* group,
                                const char* field) {
    return {.Column = column,
            .Kind = List,
            .Label = label,
            .Byte = byte,
            .ControllerNumber = controllerNumber,
            .Max = max,
            .Items = items,
            .ResetValue = resetValue,
            .Sends = true,
            .Group = group,
            .Field = field};
}

// Byte stays -1 and Sends stays false, which keeps the row out of the bank file keys.
constexpr XParameterRow DeviceKnob(int column, const char* label, XDeviceSetting setting, int max,
                                   int resetValue) {
    return {.Column = column,
            .Kind = Knob,
            .Label = label,
            .Setting = setting,
            .Max = max,
            .ResetValue = resetValue,
            .MarkerLook = true};
}

// The rows with nullptr for items pass a max of 0, since their entries are not known here.
constexpr XParameterRow DeviceList(const char* label, XDeviceSetting setting, const char* items,
                                   int max, bool doubleWidth) {
    return {.Column = 3,
            .Kind = List,
            .Label = label,
            .Setting = setting,
            .Max = max,
            .Items = items,
            .DoubleWidth = doubleWidth};
}

constexpr XParameterRow SplitKeyRow() {
    XParameterRow row = Marked(KnobRow(2, "SplitKey", 9, 83, 60, "Solo", "SplitKey"));
    // KnobRow sets Sends for its rows, so it has to be cleared afterwards.
    row.Sends = false;
    return row;
}

// Each patch byte from 0 to 16 must appear in exactly one row, because BankKeyOfByte relies on
// finding a key for each of them. The Ensemble switch has to stay right after the "Strings" title,
// whose row it shares.
constexpr std::array Rows{
    SectionRow(1, "Strings"),
    XParameterRow{.Column = 1,
                  .Kind = Switch,
                  .Label = "Ensemble",
                  .Byte = 3,
                  .ControllerNumber = 75,
                  .Max = 1,
                  .InTitleRow = true,
                  .Sends = true,
                  .Group = "Strings",
                  .Field = "EnsembleOn"},
    KnobRow(1, "Registration", 0, 70, 0, "Strings", "Registration"),
    ListRow(1, "Octave", 1, 71, "Base\rBoth\r8va", 2, 0, "Strings", "Octave"),
    ListRow(1, "Ensemble", 2, 74, "Strings\rStrings+Chorus\rChorus", 2, 1, "Strings", "Ensemble"),
    KnobRow(1, "Crescendo", 4, 73, 32, "Strings", "Crescendo"),
    KnobRow(1, "Release", 5, 72, 64, "Strings", "Release"),
    Marked(KnobRow(1, "Balance", 13, 82, 64, "Strings", "Balance")),
    DeviceKnob(1, "SysEx Delay", XDeviceSetting::SysExDelay, 1000, 100),
    XParameterRow{.Column = 1, .Kind = Text, .Label = "Patch Name", .Field = "Name"},

    SectionRow(2, "Solo"),
    KnobRow(2, "Tone", 6, 76, 0, "Solo", "Tone"),
    KnobRow(2, "Tremolo", 7, 77, 0, "Solo", "Tremolo"),
    ListRow(2, "Split", 8, 78, "Low\rLayer\rHigh", 2, 0, "Solo", "Split"),
    SplitKeyRow(),
    ListRow(2, "Envelope", 10, 79, "Attack-Release\rAttack-Sustain-Decay", 1, 1, "Solo",
            "Envelope"),
    KnobRow(2, "Attack", 11, 80, 0, "Solo", "Attack"),
    KnobRow(2, "Decay", 12, 81, 64, "Solo", "Decay"),

    SectionRow(3, "Effects"),
    KnobRow(3, "Animate", 14, 92, 0, "Effects", "Animate"),
    KnobRow(3, "Phaser", 15, 93, 0, "Effects", "Phaser"),
    KnobRow(3, "Reverb", 16, 94, 0, "Effects", "Reverb"),
    DeviceKnob(3, "Device ID", XDeviceSetting::DeviceID, 127, 0),
    DeviceList("MIDI Channel", XDeviceSetting::Channel, ChannelItems, 15, false),
    DeviceList("MIDI Input", XDeviceSetting::Input, nullptr, 0, true),
    DeviceList("MIDI Thru", XDeviceSetting::Thru, nullptr, 0, true),
    DeviceList("MIDI Output", XDeviceSetting::Output, nullptr, 0, true),

    // The bank title: the window sets its text to the bank file's name.
    XParameterRow{.Column = 4, .Kind = Section, .Centred = true},
};

std::vector<XBankKey> MakeBankKeys() {
    std::vector<XBankKey> keys;
    for (const XParameterRow& row : Rows) {
        if (row.Kind == Text)
            keys.push_back({QLatin1StringView(row.Field), -1});
    }
    // Grouping by column comes before byte order: column 1 gives bytes 0 to 5 and then 13
    // (Balance), column 2 gives 6 to 12, column 3 gives 14 to 16. Column 4 holds only the bank
    // title and adds nothing.
    for (int column = 1; column <= 4; ++column) {
        std::vector<const XParameterRow*> patchRows;
        for (const XParameterRow& row : Rows) {
            if (row.Column == column && row.Byte >= 0)
                patchRows.push_back(&row);
        }
        // Table order is not byte order: the Ensemble switch (byte 3) stands before Registration
        // (byte 0).
        std::ranges::sort(patchRows, {}, &XParameterRow::Byte);
        for (const XParameterRow* row : patchRows)
            keys.push_back(
                {QLatin1StringView(row->Group) + QLatin1Char('.') + QLatin1StringView(row->Field),
                 row->Byte, row->Min, row->Max});
    }
    return keys;
}

} // namespace

std::span<const XParameterRow> ParameterTable() {
    return Rows;
}

const std::vector<XBankKey>& BankKeys() {
    static const std::vector<XBankKey> keys = MakeBankKeys();
    return keys;
}

const XBankKey& BankKeyOfByte(int byte) {
    // The pointers stay valid because the list behind BankKeys is static and constant.
    static const std::array<const XBankKey*, PatchByteCount> byByte = [] {
        std::array<const XBankKey*, PatchByteCount> keys{};
        for (const XBankKey& key : BankKeys()) {
            // The name's key has Byte -1 and no place in an array indexed by byte.
            if (key.Byte >= 0)
                keys.at(key.Byte) = &key;
        }
        return keys;
    }();
    // The lookup below does no bounds check of its own, so the range is tested first.
    if (byte < 0 || byte >= PatchByteCount)
        throw std::out_of_range("No patch byte " + std::to_string(byte));
    return *byByte[byte];
}
