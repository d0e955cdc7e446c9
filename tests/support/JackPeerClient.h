#pragma once

#include <cstdint>
#include <functional>
#include <jack/ringbuffer.h>
#include <span>
#include <string>
#include <vector>

typedef struct _jack_client jack_client_t;
typedef struct _jack_port jack_port_t;

// One JACK client of a test with one MIDI port, named Client:Port: an input that hands every
// whole message to its handler on JACK's process thread, or an output that sends what it is
// given in the next cycles.
//
// The client is deactivated before it is closed and its port is never unregistered on its own:
// libjack walks a client's port list on its notification thread, unguarded, whenever a change of
// the graph makes the server recompute latencies, and unregistering a port of an active client
// frees a node of that list under the walk.
class JackPeerClient {
public:
    using Handler = std::function<void(std::span<const std::uint8_t>)>;

    // Raises std::runtime_error when no JACK server answers.
    JackPeerClient(const std::string& client, const std::string& port, Handler handler);
    JackPeerClient(const std::string& client, const std::string& port);
    ~JackPeerClient();
    JackPeerClient(const JackPeerClient&) = delete;
    JackPeerClient& operator=(const JackPeerClient&) = delete;

    // An output's part, from one thread at a time; false when the message finds no room.
    bool Send(std::span<const std::uint8_t> bytes);

private:
    JackPeerClient(const std::string& client, const std::string& port, bool input,
                   Handler handler);
    static int Process(std::uint32_t frames, void* self);
    void Receive(void* buffer);
    void Transmit(void* buffer);

    const bool IsInput;
    const Handler OnMessage;
    jack_client_t* Client = nullptr;
    jack_port_t* Port = nullptr;
    jack_ringbuffer_t* Ring = nullptr;
    // The input's System Exclusive message as far as it has come.
    std::vector<std::uint8_t> Pending;
};
