#pragma once

#include "midi/ShortMessage.h"

#include <deque>
#include <mutex>
#include <optional>

// The hand-off of short messages from the MIDI service's thread to the window thread, in
// arrival order. Safe from any thread.
class MidiInputQueue {
public:
    // Answers whether the queue was empty before, that is whether the window thread has to be
    // woken: while it is not empty, a wake is already on its way or the taker is still taking.
    bool Push(const ShortMessage& message);
    // The oldest message, or nothing once the queue is empty.
    std::optional<ShortMessage> Pop();
    bool Empty() const;

private:
    mutable std::mutex QueueMutex;
    std::deque<ShortMessage> Messages; // guarded by QueueMutex
};
