/*
 * Moves MIDI messages between a test and JACK's process thread through one port. An output's Send
 * puts records of length and bytes into a ring buffer, and Transmit empties it into the port once
 * per cycle; an input's Receive joins split System Exclusive messages in Pending and calls the
 * handler. The ring works without a lock, which holds only for one writing and one reading thread.
 */
#include "JackPeerClient.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>
#include <stdexcept>

namespace {

constexpr std::size_t RingSize = 1 << 20;
// Space reserved ahead, not a limit: a longer message makes Pending allocate on the process
// thread.
constexpr std::size_t LongestMessage = 64 * 1024;

} // namespace

JackPeerClient::JackPeerClient(const std::string& client, const std::string& port,
                               Handler handler)
    : JackPeerClient(client, port, true, std::move(handler)) {}

JackPeerClient::JackPeerClient(const std::string& client, const std::string& port)
    : JackPeerClient(client, port, false, nullptr) {}

JackPeerClient::JackPeerClient(const std::string& client, const std::string& port, bool input,
                               Handler handler)
    : IsInput(input), OnMessage(std::move(handler)) {
    jack_status_t status;
    // Without a running server this fails instead of starting one.
    Client = jack_client_open(client.c_str(), JackNoStartServer, &status);
    if (!Client)
        throw std::runtime_error("the test peer '" + client + "' gets no JACK client");
    Port = jack_port_register(Client, port.c_str(), JACK_DEFAULT_MIDI_TYPE,
                              input ? JackPortIsInput : JackPortIsOutput, 0);
    // Has to be ready before jack_activate, after which Process may run at any moment.
    if (input)
        Pending.reserve(LongestMessage);
    else
        Ring = jack_ringbuffer_create(RingSize);
    jack_set_process_callback(Client, &JackPeerClient::Process, this);
    if (!Port || jack_activate(Client) != 0) {
        // The destructor does not run when this constructor throws, so the client and the ring are
        // released here.
        jack_client_close(Client);
        if (Ring)
            jack_ringbuffer_free(Ring);
        throw std::runtime_error("the test peer '" + client + "' gets no JACK port");
    }
}

JackPeerClient::~JackPeerClient() {
    // Ends the calls of Process before the ring they read is freed.
    jack_deactivate(Client);
    jack_client_close(Client);
    if (Ring)
        jack_ringbuffer_free(Ring);
}

// Each message goes into the ring whole, behind its length.
bool JackPeerClient::Send(std::span<const std::uint8_t> bytes) {
    const auto length = static_cast<std::uint32_t>(bytes.size());
    if (bytes.empty())
        return true;
    // Room for the whole record is checked first, so no partial one is written; a 3-byte message
    // needs 4 + 3 = 7 bytes. Transmit can only add room meanwhile.
    if (IsInput || jack_ringbuffer_write_space(Ring) < sizeof length + bytes.size())
        return false;
    jack_ringbuffer_write(Ring, reinterpret_cast<const char*>(&length), sizeof length);
    jack_ringbuffer_write(Ring, reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return true;
}

int JackPeerClient::Process(std::uint32_t frames, void* self) {
    auto& peer = *static_cast<JackPeerClient*>(self);
    void* buffer = jack_port_get_buffer(peer.Port, frames);
    if (peer.IsInput)
        peer.Receive(buffer);
    else
        peer.Transmit(buffer);
    return 0;
}

// A System Exclusive message spread over several events reaches the handler whole.
void JackPeerClient::Receive(void* buffer) {
    const jack_nframes_t count = jack_midi_get_event_count(buffer);
    for (jack_nframes_t index = 0; index < count; ++index) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, buffer, index) != 0 || event.size == 0)
            continue;
        const std::span<const std::uint8_t> bytes(event.buffer, event.size);
        // With nothing pending, 90 3C 40 goes straight to the handler. After F0 01, an event F8 is
        // also passed on at once and leaves Pending alone, while 02 F7 continues it, giving F0 01
        // 02 F7.
        if (bytes[0] != 0xF0 && (Pending.empty() || bytes[0] >= 0x80)) {
            OnMessage(bytes);
            continue;
        }
        // A new start discards a message that was never finished.
        if (bytes[0] == 0xF0)
            Pending.clear();
        Pending.insert(Pending.end(), bytes.begin(), bytes.end());
        if (Pending.back() == 0xF7) {
            // The handler sees Pending itself, so it must copy what it wants to keep beyond the
            // call.
            OnMessage(Pending);
            Pending.clear();
        }
    }
}

// Messages leave in order; one that does not fit into this cycle's buffer waits for the next.
void JackPeerClient::Transmit(void* buffer) {
    // JACK requires this in each cycle before events are reserved.
    jack_midi_clear_buffer(buffer);
    std::uint32_t length = 0;
    // Peeking leaves the length in the ring. Send writes the length before the bytes, so the
    // second test holds a record back until all of it is there.
    while (jack_ringbuffer_peek(Ring, reinterpret_cast<char*>(&length), sizeof length) ==
               sizeof length &&
           jack_ringbuffer_read_space(Ring) >= sizeof length + length) {
        jack_midi_data_t* event = jack_midi_event_reserve(buffer, 0, length);
        if (!event)
            return;
        // Consumed only once the event has its space; until then the record stays whole for a
        // later cycle.
        jack_ringbuffer_read_advance(Ring, sizeof length);
        jack_ringbuffer_read(Ring, reinterpret_cast<char*>(event), length);
    }
}
