/*
 * Stores the shared service and puts the no-device entry before device names.
 */
#include "midi/TMidiDevice.h"

TMidiDevice::TMidiDevice(std::shared_ptr<MidiService> midiServiceUsed)
    : Service(std::move(midiServiceUsed)) {}

QStringList DeviceChoices(const QStringList& names) {
    return QStringList{NoDeviceChoice()} + names;
}
