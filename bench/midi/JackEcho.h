#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <jack/jack.h>
#include <jack/ringbuffer.h>

// A MIDI thru on the default JACK server, made of two clients as a device behind the sound
// card's MIDI port is: the input's client takes in what a cycle brings, and the output's client
// sends it back in the next cycle. A connection from the output's client to the input's puts the
// output first in every cycle, whoever else is connected, so that the echo takes one period for
// every sender alike. It counts the cycles, and tells where in the current one the server is.
class JackEcho {
public:
    // The ports a measured side sends to and listens to.
    static constexpr const char* InputPort = "EchoIn:in";
    static constexpr const char* OutputPort = "EchoOut:out";

    // Raises std::runtime_error when the server refuses a client or a connection.
    JackEcho();
    ~JackEcho();
    JackEcho(const JackEcho&) = delete;
    JackEcho& operator=(const JackEcho&) = delete;

    std::uint32_t PeriodFrames() const;
    std::uint32_t SampleRate() const;
    double PeriodMicroseconds() const;
    // Cycles begun so far, counted by the output's client, which runs first in each cycle.
    std::uint64_t Cycles() const { return CycleCount; }
    // How long from now until Phase (0 up to 1) of the period of the cycle after the current one.
    std::chrono::nanoseconds UntilNextCycleAt(double phase) const;

private:
    static int TakeIn(std::uint32_t frames, void* echo);
    static int SendBack(std::uint32_t frames, void* echo);
    void Close();

    jack_ringbuffer_t* Pending = nullptr;
    jack_client_t* OutClient = nullptr;
    jack_client_t* InClient = nullptr;
    jack_port_t* Out = nullptr;
    jack_port_t* OrderOut = nullptr;
    jack_port_t* In = nullptr;
    jack_port_t* OrderIn = nullptr;
    std::atomic<std::uint64_t> CycleCount = 0;
};
