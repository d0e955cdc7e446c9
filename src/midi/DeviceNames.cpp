/*
 * Works in two passes: the first leaves out the program's own ports and shortens the names, the
 * second gives the full port name back to devices whose short names clash.
 */
#include "midi/DeviceNames.h"

#include <algorithm>
#include <regex>

namespace {

// With the client "Corvanel", "Corvanel-01:out" leaves "-01" and is its own, while "Corvanel2:out"
// leaves "2" and is not. A name without a colon is compared whole.
bool IsOwnPort(const std::string& portName, const std::string& ownClient) {
    const std::string client = portName.substr(0, portName.find(':'));
    static const std::regex numbered("-[0-9]+");
    return client.starts_with(ownClient) &&
           (client.size() == ownClient.size() ||
            std::regex_match(client.substr(ownClient.size()), numbered));
}

std::string WithoutAddress(const std::string& portName) {
    static const std::regex address(" [0-9]+:[0-9]+$");
    return std::regex_replace(portName, address, "");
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
