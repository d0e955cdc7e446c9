#pragma once

#include "midi/ControlChangeCells.h"
#include "midi/MidiMessageRing.h"
#include "midi/MidiService.h"
#include "midi/ReceiveBufferSlot.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

typedef struct _jack_client jack_client_t;
typedef struct _jack_port jack_port_t;

// What JACK's callbacks of every client of the service share with it: the descriptors that wake
// the service's threads and the flags the callbacks set. Kept alive by each client's link, so a
// callback of a client left behind never finds it gone.
struct JackSignals {
    JackSignals();
    ~JackSignals();
    JackSignals(const JackSignals&) = delete;
    JackSignals& operator=(const JackSignals&) = delete;

    // Never waits: both are eventfds written without blocking.
    void WakeMonitor() const;
    void WakeDelivery() const;

    const int MonitorFd;
    const int DeliveryFd;
    std::atomic<bool> ChangeSeen = false;
    std::atomic<bool> InputsStale = true;
    std::atomic<bool> OutputsStale = true;
};

struct JackMidiPort;

// The ports that one process cycle reads, swapped in whole.
struct JackPortList {
    std::vector<std::shared_ptr<JackMidiPort>> Ports;
};

// One client of the service as its callbacks see it. A client whose server went is left with its
// link, and neither is freed, since libjack may still call it.
struct JackClientLink {
    explicit JackClientLink(std::shared_ptr<JackSignals> signals) : Signals(std::move(signals)) {}
    ~JackClientLink();
    JackClientLink(const JackClientLink&) = delete;
    JackClientLink& operator=(const JackClientLink&) = delete;

    // The process callback: moves bytes between the ports' buffers and their rings, nothing
    // else. No lock, no allocation, no handler.
    void Process(std::uint32_t frames);
    // Adds or removes a port and returns once no cycle reads the list before the change (or
    // the server has not run one for a second).
    void Add(const std::shared_ptr<JackMidiPort>& port);
    void Remove(const std::shared_ptr<JackMidiPort>& port);
    // Every listed port goes dead, as when the server has gone.
    void MarkDead();
    bool HasPorts();
    // Empties the list at once; only once no cycle runs any more, after the client's close.
    void Clear();
    // Returns once Count cycles begun after the call have ended, or after a second without.
    void WaitForCycles(std::uint64_t count) const;

    const std::shared_ptr<JackSignals> Signals;
    // Set by the shutdown callback.
    std::atomic<bool> Down = false;
    // Cycles begun and ended.
    std::atomic<std::uint64_t> Entered = 0;
    std::atomic<std::uint64_t> Left = 0;

private:
    void Publish(std::vector<std::shared_ptr<JackMidiPort>> ports);

    std::atomic<JackPortList*> Current = nullptr;
    // Serialises the changes of the list; never taken by the process callback.
    std::mutex ChangeMutex;
};

// One port of the client: an input whose ring the process callback fills and the delivery thread
// empties into the handler, or an output whose ring senders fill and the process callback empties.
struct JackMidiPort {
    static constexpr std::size_t InputRingSize = 256 * 1024;
    static constexpr std::size_t OutputRingSize = 64 * 1024;

    JackMidiPort(bool input, MidiInputHandler handler, std::shared_ptr<JackClientLink> link);

    // The process callback's part; true when a message went into the ring.
    bool Receive(void* buffer);
    void Transmit(void* buffer);
    // The delivery thread's part: hands what the ring holds to the handler while started.
    void Deliver(std::vector<std::uint8_t>& scratch);
    // Any sender's part: waits for room while the connection stands; what a dead or unconnected
    // port is given is dropped.
    void Send(std::span<const std::uint8_t> bytes);
    // As Send, for a control change whose newest value is all that matters: while an earlier
    // one of its channel and controller still waits in the ring, with nothing given after it,
    // that one takes the new value, so no cycle carries the controller twice.
    void SendLatest(std::uint8_t status, std::uint8_t number, std::uint8_t value);
    // An output's bytes given and carried by the cycles that have ended.
    MidiOutputProgress Progress() const {
        return {Ring.WrittenCount(), Carried.load(std::memory_order_acquire)};
    }

    const bool IsInput;
    const MidiInputHandler Handler;
    const std::shared_ptr<JackClientLink> Link;
    // The monitor thread's: set before the port is listed and cleared once it is no longer.
    jack_port_t* Handle = nullptr;
    ReceiveBufferSlot Slot;
    MidiMessageRing Ring;
    std::atomic<bool> Started = false;
    // Set when the port closes or its server goes: nothing is delivered or sent any more, and
    // the process callback only clears an output's buffer.
    std::atomic<bool> Dead = false;
    // Set by the process callback: whether the port had a connection in the last cycle.
    std::atomic<bool> Connected = false;

private:
    void TransmitRing(void* buffer);
    // Of a note of Controls: false when the cycle's buffer has no room for a control change.
    bool TransmitNote(void* buffer);
    // Under SendMutex.
    bool Push(std::span<const std::uint8_t> bytes, bool marked);

    // Set by the process callback at the end of an output's part of each cycle: the ring's bytes
    // read so far, all of which that cycle or an earlier one has put in its buffer.
    std::atomic<std::uint64_t> Carried = 0;
    // The process callback's own: a System Exclusive message continues into the next event, and
    // one whose piece found the ring full is dropped to its end.
    bool InSysEx = false;
    bool DroppingSysEx = false;
    // Serialises the senders, the window's and the thru forwarding's.
    std::mutex SendMutex;
    // The values of the control changes that SendLatest put in the ring as notes.
    ControlChangeCells Controls{OutputRingSize / (MidiMessageRing::HeaderSize +
                                                  ControlChangeCells::NoteSize)};
};
