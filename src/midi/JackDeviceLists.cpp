/*
 * Set writes only the latest lists and Counted reads only the counted ones; Count copies one
 * direction across, so a device number needs an earlier count of its own direction.
 */
#include "midi/JackDeviceLists.h"

#include "midi/JackMidiCodes.h"
#include "midi/MidiService.h"

#include <string>

void JackDeviceLists::Set(bool inputs, std::vector<MidiDeviceEntry> devices) {
    (inputs ? LatestInputs : LatestOutputs) = std::move(devices);
}

bool JackDeviceLists::Differ(const std::vector<MidiDeviceEntry>& inputs,
                             const std::vector<MidiDeviceEntry>& outputs) const {
    // The order counts too: the same devices listed in another order differ.
    return inputs != LatestInputs || outputs != LatestOutputs;
}

int JackDeviceLists::Count(bool inputs) {
    std::vector<MidiDeviceEntry>& counted = inputs ? CountedInputs : CountedOutputs;
    // After a count of 3, number 2 stays valid even if Set then brings a single device, until the
    // next count.
    counted = inputs ? LatestInputs : LatestOutputs;
    return static_cast<int>(counted.size());
}

const MidiDeviceEntry& JackDeviceLists::Counted(bool inputs, int deviceId) const {
    const std::vector<MidiDeviceEntry>& devices = inputs ? CountedInputs : CountedOutputs;
    if (deviceId < 0 || static_cast<std::size_t>(deviceId) >= devices.size())
        throw MidiError(JackMidiCodes::NoDevice, std::string("There is no MIDI ") +
                                          (inputs ? "input" : "output") + " device number " +
                                          std::to_string(deviceId) + ".");
    // The reference holds only until the next Count or Clear, so copy the entry under the lock.
    return devices[static_cast<std::size_t>(deviceId)];
}

void JackDeviceLists::Clear() {
    LatestInputs.clear();
    LatestOutputs.clear();
    CountedInputs.clear();
    CountedOutputs.clear();
}
