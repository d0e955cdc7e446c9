#pragma once

#include "model/SysExFile.h"

#include <QString>
#include <optional>

class XSynthesizer;

// How the tool's commands read and write the bank files named on their command lines.

// The slot index of "A1" .. "C4" in any letter case; nothing for any other text.
std::optional<int> SlotIndex(const QString& text);

// A bank or one patch of it: "bank.cvb", or "bank.cvb:A3" for its slot A3. A name whose part
// after the last colon is no slot is a file name as it stands, unless the part before it is a
// bank's name (.cvb or .syx) and no file has the whole name: then "bank.cvb:Z9" raises a usage
// error that names the slot.
struct XPatchSource {
    QString File;
    std::optional<int> Slot;
};
XPatchSource ParsePatchSource(const QString& text);

// Reads FILE into Synthesizer as ReadBank does (edit-buffer dumps land in CurrentIndex). A
// System Exclusive file that holds not one valid sound dump (and no bad one) is no bank: it
// raises XToolError "no sound dump found in FILE" with NoDumpStatus.
XImportResult ReadInput(XSynthesizer& synthesizer, const QString& file, int currentIndex,
                        int noDumpStatus);

// "FILE: Invalid Checksum: A2", the text of an import that a bad dump stopped.
QString StopText(const QString& file, const XImportResult& result);

// "FILE: Read with default values: ...", what of FILE was not read as it stands; empty when all
// of it was.
QString PartialText(const QString& file, const XImportResult& result);

// Replaces FILE in one step with the bank in the format of its extension.
void WriteOutput(XSynthesizer& synthesizer, const QString& file);
