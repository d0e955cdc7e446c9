#pragma once

#include <QString>
#include <span>
#include <vector>

// What a row of the editor shows.
enum class XRowKind { Section, Switch, Knob, List, Text };

// The XSynthesizer member that a device-setting row reads and writes.
enum class XDeviceSetting { None, SysExDelay, DeviceID, Channel, Input, Thru, Output };

// One row of the editor in creation order. Patch rows edit Byte of the current patch; device
// rows (Setting other than None) have Byte -1 and ControllerNumber 0 and never set Modified.
struct XParameterRow {
    int Column = 1; // 1..4
    XRowKind Kind = XRowKind::Section;
    const char* Label = "";
    int Byte = -1; // position in the seventeen patch bytes, -1 when the row has none
    XDeviceSetting Setting = XDeviceSetting::None;
    int ControllerNumber = 0;
    // A switch is off at Min and on at Max; a list runs from Min to Max.
    int Min = 0;
    int Max = 0;
    // Entries of a list separated by "\r", as the list takes them; nullptr for the device lists,
    // which the window fills with the device names it finds.
    const char* Items = nullptr;
    int ResetValue = 0;      // what the right button resets a knob or list to
    bool MarkerLook = false; // the knob is drawn with a marker, never as a filled bar
    bool DoubleWidth = false;
    bool InTitleRow = false; // placed in the right half of the section title row above it
    bool Sends = false;      // edits leave as control changes; SplitKey only receives
    bool Centred = false;    // a section whose title is centred (the bank title)
    const char* Group = "";  // bank file key group of a patch row: "Strings", "Solo", "Effects"
    const char* Field = "";  // XPatch field a patch or text row stands for
};

// Every row of the editor, in the order the window creates and registers them, which is also the
// order in which incoming control changes are matched.
std::span<const XParameterRow> ParameterTable();

// A key of a bank file section, the patch byte it holds and the range of its row; Byte -1 is
// the patch name.
struct XBankKey {
    QString Key;
    int Byte = -1;
    int Min = 0;
    int Max = 0;
};

// The keys of a patch section in the order they are written: the name, then the patch rows of
// each column in byte order.
const std::vector<XBankKey>& BankKeys();
// The key of patch byte Byte (0..16), with its range.
const XBankKey& BankKeyOfByte(int byte);
