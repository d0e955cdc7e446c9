#pragma once

#include <string>
#include <vector>

// One device as the editor lists it, and the port that RtMidi knows it by.
struct MidiDeviceEntry {
    std::string Name;
    std::string PortName;

    bool operator==(const MidiDeviceEntry&) const = default;
};

// The ports that RtMidi lists, turned into device names that stay the same from run to run, for
// the editor stores devices by name. The ports of OwnClient are left out (under JACK also those
// of "OwnClient-01" and so on, the names JACK gives to further clients of that name). With
// AlsaNames the " client:port" numbers at the end of each name are dropped, except where two
// names would then be equal.
std::vector<MidiDeviceEntry> ListDevices(const std::vector<std::string>& portNames, bool alsaNames,
                                         const std::string& ownClient);
