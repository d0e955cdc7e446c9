/*
 * Holds the one table that describes the editor's controls: their column, kind, range, reset value
 * and, for patch parameters, the data byte and controller number. Small constexpr builders fill in
 * what rows of one kind share, so the table is built at compile time. The keys of the bank file
 * are derived from the same rows, which means that a change to a row's Group, Field or Byte also
 * changes how banks are read and written.
 */
#include "editor/model/ParameterTable.h"

#include <QLatin1StringView>
#include <algorithm>
#include <array>

namespace {

using enum XRowKind;

// Items are separated by carriage returns. The sixteen channels have the positions 0 to 15, hence
// the Max of 15 in their row.
constexpr const char* ChannelItems = "1\r2\r3\r4\r5\r6\r7\r8\r9\r10\r11\r12\r13\r14\r15\r16";

constexpr XParameterRow SectionRow(int Column, const char* Label) {
    return {.Column = Column, .Kind = Section, .Label = Label};
}

// A knob that edits a patch byte and sends it as a controller. Its range ends at 127, the largest
// value a MIDI data byte can hold.
constexpr XParameterRow KnobRow(int Column, const char* Label, int Byte, int ControllerNumber,
                                int ResetValue, const char* Group, const char* Field) {
    return {.Column = Column,
            .Kind = Knob,
            .Label = Label,
            .Byte = Byte,
            .ControllerNumber = ControllerNumber,
            .Max = 127,
            .ResetValue = ResetValue,
            .Sends = true,
            .Group = Group,
            .Field = Field};
}

// Works on its own copy of the row, so it can wrap any builder inside the constant table.
constexpr XParameterRow Marked(XParameterRow Row) {
    Row.MarkerLook = true;
    return Row;
}

// Max is the position of the last item and not their count: "Base", "Both" and "8va" need a Max of
// 2. It must be kept in step with Items by hand.
constexpr XParameterRow ListRow(int Column, const char* Label, int Byte, int ControllerNumber,
                                const char* Items, int Max, int ResetValue, const char* Group,
                                const char* Field) {
    return {.Column = Column,
            .Kind = List,
            .Label = Label,
            .Byte = Byte,
            .ControllerNumber = ControllerNumber,
            .Max = Max,
            .Items = Items,
            .ResetValue = ResetValue,
            .Sends = true,
            .Group = Group,
            .Field = Field};
}

// A knob for a device setting and not for the patch: it names a Setting, and sets no data byte,
// controller, Group or Field.
constexpr XParameterRow DeviceKnob(int Column, const char* Label, XDeviceSetting Setting, int Max,
                                   int ResetValue) {
    return {.Column = Column,
            .Kind = Knob,
            .Label = Label,
            .Setting = Setting,
            .Max = Max,
            .ResetValue = ResetValue,
            .MarkerLook = true};
}

constexpr XParameterRow DeviceList(const char* Label, XDeviceSetting Setting, const char* Items,
                                   int Max, bool DoubleWidth) {
    return {.Column = 3,
            .Kind = List,
            .Label = Label,
            .Setting = Setting,
            .Max = Max,
            .Items = Items,
            .DoubleWidth = DoubleWidth};
}

// The row has a controller number, but its Sends is off. It still has data byte 9, so the bank
// file keeps it as Solo.SplitKey.
constexpr XParameterRow SplitKeyRow() {
    XParameterRow Row = Marked(KnobRow(2, "SplitKey", 9, 83, 60, "Solo", "SplitKey"));
    Row.Sends = false;
    return Row;
}

// The data bytes 0 to 16 each appear exactly once; a byte used twice would make two controls edit
// the same value. The order of the rows is not that of the bytes: the Ensemble switch with byte 3
// comes before the knob with byte 0. Two rows are labelled "Ensemble", so a search by label must
// look at the kind too.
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

// Lists the name first, then the parameters column by column and by byte within a column.
// Strings.Balance with byte 13 therefore comes before Solo.Tone with byte 6, because column 1 is
// finished before column 2 begins.
std::vector<XBankKey> MakeBankKeys() {
    std::vector<XBankKey> Keys;
    for (const XParameterRow& Row : Rows) {
        // The name has no place among the data bytes; -1 is the mark that loading and saving test
        // for.
        if (Row.Kind == Text)
            Keys.push_back({QLatin1StringView(Row.Field), -1});
    }
    for (int Column = 1; Column <= 4; ++Column) {
        std::vector<const XParameterRow*> PatchRows;
        for (const XParameterRow& Row : Rows) {
            if (Row.Column == Column && Row.Byte >= 0)
                PatchRows.push_back(&Row);
        }
        // Sorts pointers, so the constant table keeps its own order. Here the Ensemble list with
        // byte 2 moves ahead of the Ensemble switch with byte 3.
        std::ranges::sort(PatchRows, {}, &XParameterRow::Byte);
        for (const XParameterRow* Row : PatchRows)
            Keys.push_back(
                {QLatin1StringView(Row->Group) + QLatin1Char('.') + QLatin1StringView(Row->Field),
                 Row->Byte});
    }
    return Keys;
}

} // namespace

// The span looks into a constant that lives as long as the program, so callers may keep it and
// pointers to its rows.
std::span<const XParameterRow> ParameterTable() {
    return Rows;
}

// Built at the first call and kept from then on, so the reference stays valid and later calls cost
// nothing more.
const std::vector<XBankKey>& BankKeys() {
    static const std::vector<XBankKey> Keys = MakeBankKeys();
    return Keys;
}
