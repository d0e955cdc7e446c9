#include "midi/DeviceNames.h"

#include <algorithm>
#include <regex>

namespace {

bool IsOwnPort(const std::string& PortName, const std::string& OwnClient) {
    const std::string Client = PortName.substr(0, PortName.find(':'));
    static const std::regex Numbered("-[0-9]+");
    return Client.starts_with(OwnClient) &&
           (Client.size() == OwnClient.size() ||
            std::regex_match(Client.substr(OwnClient.size()), Numbered));
}

std::string WithoutAddress(const std::string& PortName) {
    static const std::regex Address(" [0-9]+:[0-9]+$");
    return std::regex_replace(PortName, Address, "");
}

} // namespace

std::vector<MidiDeviceEntry> ListDevices(const std::vector<std::string>& PortNames, bool AlsaNames,
                                         const std::string& OwnClient) {
    std::vector<MidiDeviceEntry> Devices;
    for (const std::string& PortName : PortNames) {
        if (!IsOwnPort(PortName, OwnClient))
            Devices.push_back({AlsaNames ? WithoutAddress(PortName) : PortName, PortName});
    }
    std::vector<std::string> Shortened;
    for (const MidiDeviceEntry& Device : Devices)
        Shortened.push_back(Device.Name);
    for (MidiDeviceEntry& Device : Devices) {
        if (std::count(Shortened.begin(), Shortened.end(), Device.Name) > 1)
            Device.Name = Device.PortName;
    }
    return Devices;
}
