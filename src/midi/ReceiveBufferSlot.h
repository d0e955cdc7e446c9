#pragma once

#include "midi/MidiService.h"

#include <cstddef>
#include <mutex>
#include <span>

// The receive buffer that an input has queued at a service, and the hand-over of System
// Exclusive bytes through it. Both backends keep one per open input. Safe from any thread.
class ReceiveBufferSlot {
public:
    void Add(MidiBufferHeader& buffer);

    // Fills the queued buffer with Bytes and hands it back through Handler, as often as it takes;
    // the handler queues the buffer again for the next piece. Bytes that find no buffer queued
    // are dropped, as a service drops what it has nowhere to put. Returns the bytes handed over.
    std::size_t Deliver(std::span<const std::uint8_t> bytes, const MidiInputHandler& handler);

    // Hands the queued buffer back with what it holds, as a reset of the input does.
    void ReturnQueued(const MidiInputHandler& handler);

private:
    MidiBufferHeader* Take();

    std::mutex SlotMutex;
    MidiBufferHeader* Queued = nullptr; // guarded by SlotMutex
};
