#pragma once

#include "midi/DeviceNames.h"

#include <vector>

// The JACK service's device lists as its monitor last read them, and as the last count handed
// them out: device numbers refer to the latter, so that a list shown to the user keeps meaning
// the devices it names. The service's lock guards them.
class JackDeviceLists {
public:
    void Set(bool inputs, std::vector<MidiDeviceEntry> devices);
    bool Differ(const std::vector<MidiDeviceEntry>& inputs,
                const std::vector<MidiDeviceEntry>& outputs) const;
    // Hands out the latest list of a direction and returns its length.
    int Count(bool inputs);
    // Raises when the last count handed out no such device.
    const MidiDeviceEntry& Counted(bool inputs, int deviceId) const;
    void Clear();

private:
    std::vector<MidiDeviceEntry> LatestInputs;
    std::vector<MidiDeviceEntry> LatestOutputs;
    std::vector<MidiDeviceEntry> CountedInputs;
    std::vector<MidiDeviceEntry> CountedOutputs;
};
