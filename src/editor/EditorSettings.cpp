#include "editor/EditorSettings.h"

#include "model/XSynthesizer.h"
#include "util/XRegistry.h"

#include <QFileInfo>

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

std::int32_t ReadDevice(const XRegistry& registry, const QString& name, const QStringList& names) {
    return DevicePosition(names, registry.ReadGroupString(MidiGroup, name, QString()));
}

} // namespace

QString AbsoluteBankPath(const QString& path) {
    return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
}

std::int32_t DevicePosition(const QStringList& names, const QString& name) {
    for (qsizetype position = 0; position < names.size(); ++position) {
        if (names[position].compare(name, Qt::CaseInsensitive) == 0)
            return std::int32_t(position);
    }
    return 0;
}

void LoadEditorSettings(XSynthesizer& synthesizer, const XRegistry& registry,
                        const QString& bankFileArgument, const QStringList& inputNames,
                        const QStringList& outputNames) {
    const QString storedFile = registry.ReadGroupString(SynthesizerGroup, PatchFileName, QString());
    synthesizer.PatchFile =
        AbsoluteBankPath(bankFileArgument.isEmpty() ? storedFile : bankFileArgument);
    synthesizer.DeviceID = registry.ReadGroupInteger(MidiGroup, DeviceIDName, 0);
    synthesizer.Channel = registry.ReadGroupInteger(MidiGroup, ChannelName, 0);
    synthesizer.Input = ReadDevice(registry, InputName, inputNames);
    synthesizer.Thru = ReadDevice(registry, ThruName, inputNames);
    synthesizer.Output = ReadDevice(registry, OutputName, outputNames);
    synthesizer.SysExDelay =
        registry.ReadGroupInteger(MidiGroup, SysExDelayName, synthesizer.SysExDelay);
}

void SaveEditorSettings(const XSynthesizer& synthesizer, XRegistry& registry,
                        const QStringList& inputNames, const QStringList& outputNames) {
    registry.HoldWrites();
    registry.WriteGroupString(SynthesizerGroup, PatchFileName, synthesizer.PatchFile);
    registry.WriteGroupInteger(MidiGroup, DeviceIDName, synthesizer.DeviceID);
    registry.WriteGroupInteger(MidiGroup, ChannelName, synthesizer.Channel);
    registry.WriteGroupString(MidiGroup, InputName, inputNames.value(synthesizer.Input));
    registry.WriteGroupString(MidiGroup, ThruName, inputNames.value(synthesizer.Thru));
    registry.WriteGroupString(MidiGroup, OutputName, outputNames.value(synthesizer.Output));
    registry.WriteGroupInteger(MidiGroup, SysExDelayName, synthesizer.SysExDelay);
    registry.Commit();
}
