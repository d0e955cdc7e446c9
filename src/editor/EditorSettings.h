#pragma once

#include <QString>

class XEditorMidi;
class XRegistry;
class XSynthesizer;

// The editor's values in the per-user settings store: the bank file, device number, channel,
// the three MIDI devices and the System Exclusive delay. Devices are stored by name, so that a
// device keeps its setting when device numbers shift between runs and while it is absent.

// Path made absolute against the current folder, so that a bank named on the command line is
// found again from any folder; an empty path stays empty.
QString AbsoluteBankPath(const QString& path);

// Fills the synthesizer's settings and Midi's chosen devices from the store; the synthesizer's
// device settings take the positions of the chosen devices in their lists. A non-empty
// BankFileArgument wins over the stored bank file; either is made absolute. A value of the
// wrong kind reads as missing and is left in the store's IgnoredValues.
void LoadEditorSettings(XSynthesizer& synthesizer, const XRegistry& registry,
                        const QString& bankFileArgument, XEditorMidi& midi);

// Writes all seven values, and the store's file once; no device chosen is stored as "<None>".
void SaveEditorSettings(const XSynthesizer& synthesizer, XRegistry& registry,
                        const XEditorMidi& midi);
