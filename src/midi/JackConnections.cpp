/*
 * Passes each call on an open connection to its port, whose ring carries the bytes. Only a close
 * goes through the service, which queues the port for its monitor thread. The shared pointers keep
 * service and port alive as long as the connection.
 */
#include "midi/JackConnections.h"

#include "midi/JackMidiCodes.h"
#include "midi/JackMidiPort.h"
#include "midi/JackMidiService.h"
#include "midi/ShortMessage.h"

#include <utility>

JackInputConnection::JackInputConnection(std::shared_ptr<JackMidiService> service,
                                         std::shared_ptr<JackMidiPort> port)
    : Service(std::move(service)), Port(std::move(port)) {}

JackInputConnection::~JackInputConnection() {
    Close();
}

void JackInputConnection::AddBuffer(MidiBufferHeader& buffer) {
    Port->Slot.Add(buffer);
}

void JackInputConnection::Start() {
    Port->Started = true;
}

void JackInputConnection::Stop() {
    Port->Started = false;
}

void JackInputConnection::Reset() {
    Port->Slot.ReturnQueued(Port->Handler);
}

void JackInputConnection::Close() {
    // The exchange lets one caller through, so an explicit close followed by the destructor's
    // queues the port once.
    if (!Closed.exchange(true))
        Service->Release(Port);
}

JackOutputConnection::JackOutputConnection(std::shared_ptr<JackMidiService> service,
                                           std::shared_ptr<JackMidiPort> port)
    : Service(std::move(service)), Port(std::move(port)) {}

JackOutputConnection::~JackOutputConnection() {
    Close();
}

void JackOutputConnection::SendShort(std::uint32_t message) {
    const ShortMessage tooShort(message);
    // This check comes before the one for a closed connection, so a bad status raises even after
    // the close.
    if (tooShort.Bytes().empty())
        throw MidiError(JackMidiCodes::BadMessage, "The status byte of the short message is not valid.");
    Send(tooShort.Bytes());
}

void JackOutputConnection::SendLong(std::span<const std::uint8_t> bytes) {
    if (!bytes.empty())
        Send(bytes);
}

void JackOutputConnection::SendLatestControl(std::uint32_t message) {
    const ShortMessage tooShort(message);
    // The mask drops the channel: 0xB3 gives 0xB0 and may replace a waiting value, while 0x93
    // gives 0x90 and is sent as it is.
    if ((tooShort.Status() & 0xF0) != 0xB0)
        SendShort(message);
    else if (!Closed)
        Port->SendLatest(tooShort.Status(), tooShort.Data1(), tooShort.Data2());
}

void JackOutputConnection::Close() {
    if (!Closed.exchange(true))
        Service->Release(Port);
}

std::optional<MidiOutputProgress> JackOutputConnection::Progress() const {
    return Port->Progress();
}

void JackOutputConnection::Send(std::span<const std::uint8_t> bytes) {
    // A close just after this check still stops the send, since Release marks the port dead and
    // the wait for room looks at that.
    if (!Closed)
        Port->Send(bytes);
}
