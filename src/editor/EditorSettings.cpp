#include "editor/EditorSettings.h"

#include "editor/model/XSynthesizer.h"
#include "util/XRegistry.h"

namespace {

const QString SynthesizerGroup = QStringLiteral("Synthesizer");
const QString MidiGroup = QStringLiteral("MIDI");
const QString PatchFileName = QStringLiteral("PatchFile");
const QString DeviceIDName = QStringLiteral("DeviceID");
const QString ChannelName = QStringLiteral("Channel");
const QString InputName = QStringLiteral("Input");
const QString ThruName = QStringLiteral("Thru");
const QString OutputName = QStringLiteral("Output");
const QString SysExDelayName = QStringLiteral("SysExDelay");

std::int32_t ReadDevice(const XRegistry& Registry, const QString& Name, const QStringList& Names) {
    return DevicePosition(Names, Registry.ReadGroupString(MidiGroup, Name, QString()));
}

} // namespace

std::int32_t DevicePosition(const QStringList& Names, const QString& Name) {
    for (qsizetype Position = 0; Position < Names.size(); ++Position) {
        if (Names[Position].compare(Name, Qt::CaseInsensitive) == 0)
            return std::int32_t(Position);
    }
    return 0;
}

void LoadEditorSettings(XSynthesizer& Synthesizer, const XRegistry& Registry,
                        const QString& BankFileArgument, const QStringList& InputNames,
                        const QStringList& OutputNames) {
    const QString StoredFile = Registry.ReadGroupString(SynthesizerGroup, PatchFileName, QString());
    Synthesizer.PatchFile = BankFileArgument.isEmpty() ? StoredFile : BankFileArgument;
    Synthesizer.DeviceID = Registry.ReadGroupInteger(MidiGroup, DeviceIDName, 0);
    Synthesizer.Channel = Registry.ReadGroupInteger(MidiGroup, ChannelName, 0);
    Synthesizer.Input = ReadDevice(Registry, InputName, InputNames);
    Synthesizer.Thru = ReadDevice(Registry, ThruName, InputNames);
    Synthesizer.Output = ReadDevice(Registry, OutputName, OutputNames);
    Synthesizer.SysExDelay =
        Registry.ReadGroupInteger(MidiGroup, SysExDelayName, Synthesizer.SysExDelay);
}

void SaveEditorSettings(const XSynthesizer& Synthesizer, XRegistry& Registry,
                        const QStringList& InputNames, const QStringList& OutputNames) {
    Registry.WriteGroupString(SynthesizerGroup, PatchFileName, Synthesizer.PatchFile);
    Registry.WriteGroupInteger(MidiGroup, DeviceIDName, Synthesizer.DeviceID);
    Registry.WriteGroupInteger(MidiGroup, ChannelName, Synthesizer.Channel);
    Registry.WriteGroupString(MidiGroup, InputName, InputNames.value(Synthesizer.Input));
    Registry.WriteGroupString(MidiGroup, ThruName, InputNames.value(Synthesizer.Thru));
    Registry.WriteGroupString(MidiGroup, OutputName, OutputNames.value(Synthesizer.Output));
    Registry.WriteGroupInteger(MidiGroup, SysExDelayName, Synthesizer.SysExDelay);
}
