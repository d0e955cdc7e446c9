#pragma once

#include "midi/MidiService.h"

#include <QStringList>
#include <atomic>
#include <cstdint>
#include <memory>
#include <type_traits>

// What the input and output ports share: the names of the devices of their direction, the
// device of the last Open and the error check that every call into the service goes through.
// Made, opened and closed on one thread (the window thread).
class TMidiDevice {
public:
    virtual ~TMidiDevice() = default;
    TMidiDevice(const TMidiDevice&) = delete;
    TMidiDevice& operator=(const TMidiDevice&) = delete;

    // Does nothing while the port is open; device numbers are positions in Names.
    virtual void Open(int deviceId) = 0;
    // Does nothing while the port is closed.
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;

    // Names of the devices of this direction in device-number order, as last read: when the port
    // is made, unless its service is still being made, and at every ReadNames.
    const QStringList& Names() const { return DeviceNames; }
    // Reads the names again, after the system reported a change; the next Open counts in the
    // new list. An open connection stays as it is.
    virtual void ReadNames() = 0;
    // Device number given to the last Open; -1 before the first.
    int DeviceId() const { return LastDeviceId; }
    // The service the port was made with.
    const std::shared_ptr<MidiService>& ServiceUsed() const { return Service; }
    // Result code of the last call into the service: 0 for success.
    std::int32_t LastError() const { return LastErrorCode; }

protected:
    explicit TMidiDevice(std::shared_ptr<MidiService> midiServiceUsed);

    // Runs one call into the service. LastError takes its result code, and a failure leaves as
    // the service's MidiError, whose text is the service's own.
    template <typename ServiceCall> auto Check(ServiceCall&& call) {
        try {
            if constexpr (std::is_void_v<std::invoke_result_t<ServiceCall>>) {
                call();
                LastErrorCode = 0;
            } else {
                auto result = call();
                LastErrorCode = 0;
                return result;
            }
        } catch (const MidiError& error) {
            LastErrorCode = error.Code();
            throw;
        }
    }

    const std::shared_ptr<MidiService> Service;
    QStringList DeviceNames;
    int LastDeviceId = -1;
    // Written by the window thread and by an input's receive step on the service's thread.
    std::atomic<std::int32_t> LastErrorCode = 0;
};

// The entry at position 0 of a device list as the editor offers it.
inline QString NoDeviceChoice() {
    return QStringLiteral("<None>");
}

// A device list as the editor offers it: "<None>" at position 0, then every name of Names, so
// that list position p stands for device number p - 1.
QStringList DeviceChoices(const QStringList& names);
