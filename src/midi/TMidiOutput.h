#pragma once

#include "midi/TMidiDevice.h"

#include <QByteArray>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>

// An output port. Open and Close are serialised by one lock; SendShort and SendLong take no lock
// of the port's, so a thread of the service (forwarding from an input) may send while the window
// thread closes or opens the port, and neither waits for the other. A send that meets a close
// goes to the connection that is closing, which drops it.
class TMidiOutput : public TMidiDevice {
public:
    // Raises the service's error when a device cannot describe itself.
    explicit TMidiOutput(std::shared_ptr<MidiService> midiServiceUsed);
    ~TMidiOutput() override;

    void Open(int deviceId) override;
    void Close() override;
    bool IsOpen() const override;
    // Raises the service's error when a device cannot describe itself.
    void ReadNames() override;

    // Does nothing while the port is closed. Only the bytes that the status byte's message has
    // go on the wire: two for a program change, three for a control change.
    void SendShort(std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
    // A control change of which only the newest value matters (see
    // MidiOutputConnection::SendLatestControl); does nothing while the port is closed.
    void SendLatestControl(std::uint8_t status, std::uint8_t number, std::uint8_t value);
    // Whether the open connection lets a control change take the place of an earlier one.
    bool KeepsLatestControl() const;
    // Sends Bytes unchanged as one message, F0 and F7 included; does nothing while the port is
    // closed or when there is nothing to send.
    void SendLong(std::span<const std::uint8_t> bytes);
    void SendLong(const QByteArray& bytes);
    // How far the open connection's cycles have carried what it was given; nothing while the
    // port is closed or when its service has no cycles.
    std::optional<MidiOutputProgress> Progress() const;

private:
    std::shared_ptr<MidiOutputConnection> Connection() const;
    void SetConnection(std::shared_ptr<MidiOutputConnection> connection);

    // Serialises Open and Close; never taken by a send.
    std::mutex PortMutex;
    // Held only to copy or swap the pointer, never across a call into the connection.
    mutable std::mutex HandleMutex;
    std::shared_ptr<MidiOutputConnection> Handle; // guarded by HandleMutex
};
