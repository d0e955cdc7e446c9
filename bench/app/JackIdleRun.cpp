/*
 * Measures what an idle JACK MIDI client costs, as the difference between two usage readings
 * around a sleep. The readings cover all threads of the process, so the cycles that JACK's thread
 * spends in the callback count while the main thread sleeps. Both ports are registered before
 * activation, because the callback uses them from its first cycle.
 */
#include "AppRuns.h"
#include "ProcessFigures.h"

#include <chrono>
#include <cstdio>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <thread>

namespace {

struct XPorts {
    jack_port_t* In = nullptr;
    jack_port_t* Out = nullptr;
};

// What a bare MIDI client does in every cycle: looks at its input and empties its output.
int Process(jack_nframes_t frames, void* argument) {
    const auto* ports = static_cast<const XPorts*>(argument);
    (void)jack_midi_get_event_count(jack_port_get_buffer(ports->In, frames));
    // An output MIDI buffer must be cleared in every cycle, or stale events could go out to the
    // peer.
    jack_midi_clear_buffer(jack_port_get_buffer(ports->Out, frames));
    return 0;
}

} // namespace

int RunBareJack(const std::string& from, const std::string& to, int idleSeconds) {
    jack_status_t status{};
    // With JackNoStartServer the open fails when no server runs, instead of launching one.
    jack_client_t* client = jack_client_open("Bare", JackNoStartServer, &status);
    if (client == nullptr) {
        std::fprintf(stderr, "app_bench: no JACK server answers\n");
        return 1;
    }
    // JACK's thread reads this local through a pointer, so the client must be closed before the
    // function returns.
    XPorts ports;
    ports.In = jack_port_register(client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    ports.Out = jack_port_register(client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    if (ports.In == nullptr || ports.Out == nullptr ||
        jack_set_process_callback(client, Process, &ports) != 0 || jack_activate(client) != 0) {
        std::fprintf(stderr, "app_bench: JACK refuses the bare client's ports\n");
        jack_client_close(client);
        return 1;
    }
    // JACK connects ports only for an active client, and takes the source port first.
    jack_connect(client, from.c_str(), jack_port_name(ports.In));
    jack_connect(client, jack_port_name(ports.Out), to.c_str());
    // As the editor's idle run: what the start left pending settles first.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const TUsage start = Usage();
    std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
    const TUsage end = Usage();
    // The parent derives the periods from the second line: 256 frames at 48000 Hz over 10 s give
    // 10 * 48000 / 256 = 1875.
    std::printf("idle %ld %ld %ld\nperiod %u %u\n", end.CpuMicroseconds - start.CpuMicroseconds,
                end.ContextSwitches - start.ContextSwitches, end.WakeUps - start.WakeUps,
                jack_get_buffer_size(client), jack_get_sample_rate(client));
    std::fflush(stdout);
    jack_deactivate(client);
    jack_client_close(client);
    return 0;
}
