#pragma once

#include "model/SysExFile.h"

#include <QString>

class XSynthesizer;

// The two kinds of bank file the programs read and write, told apart by the file extension.
enum class XBankFormat { BankFile, SysEx };

// The format of Path from its extension (".cvb" or ".syx", any letter case); raises for any
// other extension with a text naming the file.
XBankFormat FormatOf(const QString& path);

// Reads the bank at Path into Synthesizer; edit-buffer dumps of a System Exclusive file land in
// CurrentIndex. Unlike the editor window, which opens a missing bank file as an empty bank, this
// raises for a file that does not exist, as for one it cannot read, or one that is no regular
// file. What was not read as the file holds it is in the result's Report, for either format.
XImportResult ReadBank(XSynthesizer& synthesizer, const QString& path, int currentIndex);

// Replaces the file at Path in one step with the bank in the format of its extension.
void WriteBank(XSynthesizer& synthesizer, const QString& path);
