#include "midi/DeviceNames.h"

#include <algorithm>
#include <string_view>

namespace {

bool AllDigits(std::string_view text) {
    return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// The program's own client, or a second one of it that JACK numbered ("Corvanel-01"). Written
// out rather than as a static pattern, because the MIDI service's own thread lists devices while
// the program ends, when static objects may already be gone.
bool IsOwnPort(const std::string& portName, const std::string& ownClient) {
    const std::string_view client = std::string_view(portName).substr(0, portName.find(':'));
    if (!client.starts_with(ownClient))
        return false;
    const std::string_view rest = client.substr(ownClient.size());
    return rest.empty() || (rest.front() == '-' && AllDigits(rest.substr(1)));
}

// Without the " 14:0" that RtMidi's ALSA backend puts at the end.
std::string WithoutAddress(const std::string& portName) {
    const std::size_t blank = portName.rfind(' ');
    if (blank == std::string::npos)
        return portName;
    const std::string_view address = std::string_view(portName).substr(blank + 1);
    const std::size_t colon = address.find(':');
    if (colon == std::string_view::npos || !AllDigits(address.substr(0, colon)) ||
        !AllDigits(address.substr(colon + 1)))
        return portName;
    return portName.substr(0, blank);
}

} // namespace

std::vector<MidiDeviceEntry> ListDevices(const std::vector<std::string>& portNames, bool alsaNames,
                                         const std::string& ownClient) {
    std::vector<MidiDeviceEntry> devices;
    for (const std::string& portName : portNames) {
        if (!IsOwnPort(portName, ownClient))
            devices.push_back({alsaNames ? WithoutAddress(portName) : portName, portName});
    }
    // Counts must come from an unchanged copy. Otherwise, of two equal names, the second would
    // look unique once the first had been replaced.
    std::vector<std::string> shortened;
    for (const MidiDeviceEntry& device : devices)
        shortened.push_back(device.Name);
    for (MidiDeviceEntry& device : devices) {
        if (std::count(shortened.begin(), shortened.end(), device.Name) > 1)
            device.Name = device.PortName;
    }
    return devices;
}
