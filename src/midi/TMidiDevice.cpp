#include "midi/TMidiDevice.h"

TMidiDevice::TMidiDevice(std::shared_ptr<MidiService> MidiServiceUsed)
    : Service(std::move(MidiServiceUsed)) {}

QStringList DeviceChoices(const QStringList& Names) {
    return QStringList{QStringLiteral("<None>")} + Names;
}
