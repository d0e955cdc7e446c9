#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

// One short message as it arrived; missing data bytes are 0.
struct TShortMessage {
    std::uint8_t Status = 0;
    std::uint8_t Data1 = 0;
    std::uint8_t Data2 = 0;
};

// The hand-off of short messages from the MIDI service's thread to the window thread, in
// arrival order. Safe from any thread.
class MidiInputQueue {
public:
    // Answers whether the queue was empty before, that is whether the window thread has to be
    // woken: while it is not empty, a wake is already on its way or the taker is still taking.
    bool Push(const TShortMessage& message);
    // The oldest message, or nothing once the queue is empty.
    std::optional<TShortMessage> Pop();
    bool Empty() const;

private:
    mutable std::mutex QueueMutex;
    std::deque<TShortMessage> Messages; // guarded by QueueMutex
};
