/*
 * Passes MIDI events from an input port to an output port through a ring buffer shared by two JACK
 * clients. One process callback only writes to the ring and the other only reads from it, which is
 * what lets JACK's ring work without a lock. Construction follows a fixed order: ring, clients,
 * ports, callbacks, activation, then the connection that orders the two clients. Teardown closes
 * the clients before it frees the ring they use.
 */
#include "JackEcho.h"

#include <algorithm>
#include <cstring>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>
#include <stdexcept>
#include <string>

namespace {

// Each event waits in the ring as its length in one byte, then its bytes.
constexpr std::size_t LongestEvent = 255;
// A three-byte message takes four bytes here, so roughly 16,000 of them fit.
constexpr std::size_t RingBytes = 1 << 16;

jack_client_t* OpenClient(const char* name) {
    jack_status_t status;
    // With JackNoStartServer the call fails when no server is running, instead of launching one.
    jack_client_t* client = jack_client_open(name, JackNoStartServer, &status);
    if (!client)
        throw std::runtime_error(std::string("JACK refuses the client ") + name);
    return client;
}

jack_port_t* Register(jack_client_t* client, const char* name, unsigned long flags) {
    jack_port_t* port = jack_port_register(client, name, JACK_DEFAULT_MIDI_TYPE, flags, 0);
    if (!port)
        throw std::runtime_error(std::string("JACK refuses the port ") + name);
    return port;
}

} // namespace

// The ring exists before any client does, so neither callback can run without it.
JackEcho::JackEcho() : Pending(jack_ringbuffer_create(RingBytes)) {
    try {
        OutClient = OpenClient("EchoOut");
        InClient = OpenClient("EchoIn");
        Out = Register(OutClient, "out", JackPortIsOutput);
        OrderOut = Register(OutClient, "order", JackPortIsOutput);
        In = Register(InClient, "in", JackPortIsInput);
        OrderIn = Register(InClient, "order", JackPortIsInput);
        // Callbacks have to be set while a client is still inactive, and ports can be connected
        // only once their clients are active.
        jack_set_process_callback(OutClient, &SendBack, this);
        jack_set_process_callback(InClient, &TakeIn, this);
        if (jack_activate(OutClient) != 0 || jack_activate(InClient) != 0 ||
            jack_connect(InClient, "EchoOut:order", "EchoIn:order") != 0)
            throw std::runtime_error("JACK does not run the echo");
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so what was opened
        // so far is released here.
        Close();
        throw;
    }
}

JackEcho::~JackEcho() {
    Close();
}

// The null tests cover a constructor that stopped halfway. The pointers are not reset, so this
// must run only once per object. The ring goes last because the callbacks may use it until their
// clients are closed.
void JackEcho::Close() {
    if (InClient)
        jack_client_close(InClient);
    if (OutClient)
        jack_client_close(OutClient);
    jack_ringbuffer_free(Pending);
}

std::uint32_t JackEcho::PeriodFrames() const {
    return jack_get_buffer_size(OutClient);
}

std::uint32_t JackEcho::SampleRate() const {
    return jack_get_sample_rate(OutClient);
}

double JackEcho::PeriodMicroseconds() const {
    // 1024 frames at 48,000 Hz give about 21,333 us.
    return 1e6 * PeriodFrames() / SampleRate();
}

std::chrono::nanoseconds JackEcho::UntilNextCycleAt(double phase) const {
    const double period = PeriodFrames();
    // Capped at one period, so that a late cycle cannot make the remaining part negative.
    const double gone = std::min<double>(jack_frames_since_cycle_start(OutClient), period);
    // The rest of this cycle plus the wanted part of the next: with a period of 1024, 256 frames
    // gone and phase 0.5, that is 768 + 512 = 1280 frames, or about 26.7 ms at 48,000 Hz.
    const double frames = period - gone + phase * period;
    return std::chrono::nanoseconds(static_cast<long long>(frames * 1e9 / SampleRate()));
}

// The input's client: what this cycle brought waits for the output's next cycle.
int JackEcho::TakeIn(std::uint32_t frames, void* echo) {
    auto& self = *static_cast<JackEcho*>(echo);
    void* buffer = jack_port_get_buffer(self.In, frames);
    const jack_nframes_t count = jack_midi_get_event_count(buffer);
    for (jack_nframes_t index = 0; index < count; ++index) {
        jack_midi_event_t event;
        // An event that is empty, too long for a one-byte length or too big for the space left is
        // dropped, since a process callback must not wait. The extra byte is the length.
        if (jack_midi_event_get(&event, buffer, index) != 0 || event.size == 0 ||
            event.size > LongestEvent || jack_ringbuffer_write_space(self.Pending) < event.size + 1)
            continue;
        char entry[LongestEvent + 1];
        entry[0] = static_cast<char>(event.size);
        // The event's bytes belong to the port buffer, which is valid only during this cycle, so
        // they are copied.
        std::memcpy(entry + 1, event.buffer, event.size);
        jack_ringbuffer_write(self.Pending, entry, event.size + 1);
    }
    return 0;
}

// The output's client, first in the cycle: sends what the input took in the cycle before.
int JackEcho::SendBack(std::uint32_t frames, void* echo) {
    auto& self = *static_cast<JackEcho*>(echo);
    ++self.CycleCount;
    // Nothing is sent on the order port, but a MIDI output buffer still has to be cleared in each
    // cycle.
    jack_midi_clear_buffer(jack_port_get_buffer(self.OrderOut, frames));
    void* buffer = jack_port_get_buffer(self.Out, frames);
    jack_midi_clear_buffer(buffer);
    // Unsigned, so that lengths from 128 to 255 do not turn negative.
    unsigned char length = 0;
    // The length is only peeked at, so an entry whose bytes are not all readable yet stays whole
    // in the ring for a later cycle.
    while (jack_ringbuffer_peek(self.Pending, reinterpret_cast<char*>(&length), 1) == 1 &&
           jack_ringbuffer_read_space(self.Pending) >= length + 1u) {
        char entry[LongestEvent + 1];
        jack_ringbuffer_read(self.Pending, entry, length + 1u);
        // Offset 0 puts each event at the start of the period, wherever in its own cycle it
        // arrived.
        jack_midi_event_write(buffer, 0, reinterpret_cast<jack_midi_data_t*>(entry + 1), length);
    }
    return 0;
}
