#include "midi/TMidiOutput.h"

#include "midi/ShortMessage.h"

TMidiOutput::TMidiOutput(std::shared_ptr<MidiService> MidiServiceUsed)
    : TMidiDevice(std::move(MidiServiceUsed)) {
    int Count = 0;
    try {
        Count = Check([this] { return Service->OutputCount(); });
    } catch (const MidiError&) {
        Count = 0;
    }
    for (int Device = 0; Device < Count; ++Device)
        DeviceNames.append(
            QString::fromStdString(Check([&] { return Service->OutputName(Device); })));
}

TMidiOutput::~TMidiOutput() {
    try {
        Close();
    } catch (const MidiError&) {
        // A destructor cannot report; dropping the connection still releases the device.
    }
}

void TMidiOutput::Open(int DeviceId) {
    std::lock_guard Lock(PortMutex);
    if (Handle)
        return;
    LastDeviceId = DeviceId;
    Handle = Check([&] { return Service->OpenOutput(DeviceId); });
}

void TMidiOutput::Close() {
    std::lock_guard Lock(PortMutex);
    if (!Handle)
        return;
    Check([this] { Handle->Close(); });
    Handle.reset();
}

bool TMidiOutput::IsOpen() const {
    std::lock_guard Lock(PortMutex);
    return Handle != nullptr;
}

void TMidiOutput::SendShort(std::uint8_t Status, std::uint8_t Data1, std::uint8_t Data2) {
    std::lock_guard Lock(PortMutex);
    if (!Handle)
        return;
    Check([&] { Handle->SendShort(ShortMessage::Pack(Status, Data1, Data2)); });
}

void TMidiOutput::SendLong(std::span<const std::uint8_t> Bytes) {
    std::lock_guard Lock(PortMutex);
    if (!Handle || Bytes.empty())
        return;
    Check([&] { Handle->SendLong(Bytes); });
}

void TMidiOutput::SendLong(const QByteArray& Bytes) {
    SendLong({reinterpret_cast<const std::uint8_t*>(Bytes.constData()),
              static_cast<std::size_t>(Bytes.size())});
}
