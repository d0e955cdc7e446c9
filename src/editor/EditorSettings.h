#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

class XRegistry;
class XSynthesizer;

// The editor's values in the per-user settings store: the bank file, device number, channel,
// the three MIDI devices and the System Exclusive delay. Devices are stored by the name of
// their list entry, so that a device keeps its setting when device numbers shift between runs.

// Position of Name among Names, letter case ignored; 0 ("<None>") when it is not there.
std::int32_t DevicePosition(const QStringList& names, const QString& name);

// Path made absolute against the current folder, so that a bank named on the command line is
// found again from any folder; an empty path stays empty.
QString AbsoluteBankPath(const QString& path);

// Fills the synthesizer's settings from the store. A non-empty BankFileArgument wins over the
// stored bank file; either is made absolute. A value of the wrong kind reads as missing and
// is left in the store's IgnoredValues.
void LoadEditorSettings(XSynthesizer& synthesizer, const XRegistry& registry,
                        const QString& bankFileArgument, const QStringList& inputNames,
                        const QStringList& outputNames);

// Writes all seven values, and the store's file once.
void SaveEditorSettings(const XSynthesizer& synthesizer, XRegistry& registry,
                        const QStringList& inputNames, const QStringList& outputNames);
