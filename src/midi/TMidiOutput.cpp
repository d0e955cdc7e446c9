/*
 * Passes messages to whichever connection is open at that moment. A send copies the shared pointer
 * under a brief lock and calls through its copy, so Close may clear the port's own pointer
 * meanwhile without destroying the connection under the send. Opening, closing and sending run
 * through Check, which records the result code and lets the service's error go on to the caller.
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
    // A name that cannot be read ends the loop with the error: Names then holds just the devices
    // before it, whereas a failed count above leaves the list empty and raises nothing.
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
    if (Connection())
        return;
    // Set before the call, so DeviceId gives the device that was tried even when opening it fails
    // and the port stays closed.
    LastDeviceId = deviceId;
    SetConnection(Check([&] { return std::shared_ptr(Service->OpenOutput(deviceId)); }));
}

// A failed close leaves the port open, as the service left the connection.
void TMidiOutput::Close() {
    std::lock_guard lock(PortMutex);
    const std::shared_ptr<MidiOutputConnection> open = Connection();
    if (!open)
        return;
    Check([&] { open->Close(); });
    SetConnection(nullptr);
}

bool TMidiOutput::IsOpen() const {
    return Connection() != nullptr;
}

std::shared_ptr<MidiOutputConnection> TMidiOutput::Connection() const {
    std::lock_guard lock(HandleMutex);
    return Handle;
}

void TMidiOutput::SetConnection(std::shared_ptr<MidiOutputConnection> connection) {
    std::lock_guard lock(HandleMutex);
    // The swap moves the old connection into the parameter, which outlives the lock; if that was
    // the last reference, its destructor runs with HandleMutex already released.
    Handle.swap(connection);
}

void TMidiOutput::SendShort(std::uint8_t status, std::uint8_t Data1, std::uint8_t Data2) {
    if (const std::shared_ptr<MidiOutputConnection> open = Connection())
        Check([&] { open->SendShort(ShortMessage::Pack(status, Data1, Data2)); });
}

void TMidiOutput::SendLatestControl(std::uint8_t status, std::uint8_t number,
                                    std::uint8_t value) {
    if (const std::shared_ptr<MidiOutputConnection> open = Connection())
        Check([&] { open->SendLatestControl(ShortMessage::Pack(status, number, value)); });
}

bool TMidiOutput::KeepsLatestControl() const {
    const std::shared_ptr<MidiOutputConnection> open = Connection();
    return open && open->KeepsLatestControl();
}

void TMidiOutput::SendLong(std::span<const std::uint8_t> bytes) {
    if (bytes.empty())
        return;
    if (const std::shared_ptr<MidiOutputConnection> open = Connection())
        Check([&] { open->SendLong(bytes); });
}

std::optional<MidiOutputProgress> TMidiOutput::Progress() const {
    const std::shared_ptr<MidiOutputConnection> open = Connection();
    return open ? open->Progress() : std::nullopt;
}

void TMidiOutput::SendLong(const QByteArray& bytes) {
    SendLong({reinterpret_cast<const std::uint8_t*>(bytes.constData()),
              static_cast<std::size_t>(bytes.size())});
}
