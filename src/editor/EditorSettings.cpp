/*
 * Moves the editor's settings between the registry store and the synthesizer and MIDI objects.
 * Loading and saving share the same group and key names, and both walk DeviceKeys for the MIDI
 * ports, so the two directions stay matched.
 */
#include "editor/EditorSettings.h"

#include "editor/XEditorMidi.h"
#include "midi/TMidiDevice.h"
#include "model/XSynthesizer.h"
#include "util/XRegistry.h"

#include <QFileInfo>
#include <array>

namespace {

// These names are the keys of values already stored; after a renaming the old value is no longer
// found and the default applies.
const QString SynthesizerGroup = QStringLiteral("Synthesizer");
const QString MidiGroup = QStringLiteral("MIDI");
const QString PatchFileName = QStringLiteral("PatchFile");
const QString DeviceIDName = QStringLiteral("DeviceID");
const QString ChannelName = QStringLiteral("Channel");
const QString SysExDelayName = QStringLiteral("SysExDelay");

struct TDeviceKey {
    XDeviceSetting Port;
    QString Name;
};

const std::array<TDeviceKey, 3> DeviceKeys{{{XDeviceSetting::Input, QStringLiteral("Input")},
                                            {XDeviceSetting::Thru, QStringLiteral("Thru")},
                                            {XDeviceSetting::Output, QStringLiteral("Output")}}};

} // namespace

// Started in /music, "live/set.bank" becomes "/music/live/set.bank".
QString AbsoluteBankPath(const QString& path) {
    return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
}

void LoadEditorSettings(XSynthesizer& synthesizer, const XRegistry& registry,
                        const QString& bankFileArgument, XEditorMidi& midi) {
    const QString storedFile = registry.ReadGroupString(SynthesizerGroup, PatchFileName, QString());
    synthesizer.PatchFile =
        AbsoluteBankPath(bankFileArgument.isEmpty() ? storedFile : bankFileArgument);
    synthesizer.DeviceID = registry.ReadGroupInteger(MidiGroup, DeviceIDName, 0);
    synthesizer.Channel = registry.ReadGroupInteger(MidiGroup, ChannelName, 0);
    for (const TDeviceKey& key : DeviceKeys) {
        // The name must be set before the position is asked for, because the position is that of
        // the chosen device.
        midi.SetChosenName(key.Port, registry.ReadGroupString(MidiGroup, key.Name, QString()));
        synthesizer.SetDeviceSetting(key.Port, midi.ChosenPosition(key.Port));
    }
    // A missing delay keeps the value the synthesizer already has, whereas a missing device number
    // or channel becomes 0.
    synthesizer.SysExDelay =
        registry.ReadGroupInteger(MidiGroup, SysExDelayName, synthesizer.SysExDelay);
}

void SaveEditorSettings(const XSynthesizer& synthesizer, XRegistry& registry,
                        const XEditorMidi& midi) {
    // Must come before the first write, and Commit after the last, for the values to go out
    // together.
    registry.HoldWrites();
    registry.WriteGroupString(SynthesizerGroup, PatchFileName, synthesizer.PatchFile);
    registry.WriteGroupInteger(MidiGroup, DeviceIDName, synthesizer.DeviceID);
    registry.WriteGroupInteger(MidiGroup, ChannelName, synthesizer.Channel);
    for (const TDeviceKey& key : DeviceKeys) {
        // The chosen name is saved rather than the position held by the synthesizer, which is
        // valid only for the current device list.
        const QString& chosen = midi.ChosenName(key.Port);
        registry.WriteGroupString(MidiGroup, key.Name,
                                  chosen.isEmpty() ? NoDeviceChoice() : chosen);
    }
    registry.WriteGroupInteger(MidiGroup, SysExDelayName, synthesizer.SysExDelay);
    registry.Commit();
}
