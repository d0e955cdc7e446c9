#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

// Hands messages from the MIDI thread, which must never wait for a reply's delay, to the
// thread that answers them, in arrival order. Safe from any thread.
class XMessageQueue {
public:
    void Push(std::span<const std::uint8_t> message);
    // Waits for the next message; empty once Close was called and nothing is left.
    std::optional<std::vector<std::uint8_t>> Pop();
    void Close();

private:
    std::mutex QueueMutex;
    std::condition_variable Changed;
    std::deque<std::vector<std::uint8_t>> Messages; // guarded by QueueMutex
    bool Closed = false;                            // guarded by QueueMutex
};
