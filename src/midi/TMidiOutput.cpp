/*
 * Drives one output connection of the service: Open stores it in Handle, the send methods use it
 * and Close drops it. Calls into the service go through Check, which records the result code
 * before a failure travels on to the caller. PortMutex is held from the test of Handle to the end
 * of the call, so a send cannot meet a connection that another thread is closing.
 */
#include "midi/TMidiOutput.h"

#include "midi/ShortMessage.h"

TMidiOutput::TMidiOutput(std::shared_ptr<MidiService> midiServiceUsed)
    : TMidiDevice(std::move(midiServiceUsed)) {
    if (Service->Ready())
        ReadNames();
}

void TMidiOutput::ReadNames() {
    DeviceNames.clear();
    int count = 0;
    try {
        count = Check([this] { return Service->OutputCount(); });
    } catch (const MidiError&) {
        count = 0;
    }
    for (int device = 0; device < count; ++device)
        DeviceNames.append(
            QString::fromStdString(Check([&] { return Service->OutputName(device); })));
}

TMidiOutput::~TMidiOutput() {
    try {
        Close();
    } catch (const MidiError&) {
        // A destructor cannot report; dropping the connection still releases the device.
    }
}

void TMidiOutput::Open(int deviceId) {
    std::lock_guard lock(PortMutex);
    if (Handle)
        return;
    // Set before the attempt, so DeviceId also names a device that failed to open.
    LastDeviceId = deviceId;
    Handle = Check([&] { return Service->OpenOutput(deviceId); });
}

void TMidiOutput::Close() {
    std::lock_guard lock(PortMutex);
    if (!Handle)
        return;
    // If this throws, Handle stays set: the port still counts as open and a later Close tries
    // again.
    Check([this] { Handle->Close(); });
    Handle.reset();
}

bool TMidiOutput::IsOpen() const {
    std::lock_guard lock(PortMutex);
    return Handle != nullptr;
}

void TMidiOutput::SendShort(std::uint8_t status, std::uint8_t Data1, std::uint8_t Data2) {
    std::lock_guard lock(PortMutex);
    if (!Handle)
        return;
    Check([&] { Handle->SendShort(ShortMessage::Pack(status, Data1, Data2)); });
}

void TMidiOutput::SendLong(std::span<const std::uint8_t> bytes) {
    std::lock_guard lock(PortMutex);
    if (!Handle || bytes.empty())
        return;
    Check([&] { Handle->SendLong(bytes); });
}

// Takes no lock itself: PortMutex is not recursive, and the overload called here locks it.
void TMidiOutput::SendLong(const QByteArray& bytes) {
    SendLong({reinterpret_cast<const std::uint8_t*>(bytes.constData()),
              static_cast<std::size_t>(bytes.size())});
}
