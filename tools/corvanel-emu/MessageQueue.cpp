/*
 * Passes copies of messages between threads under one mutex; a condition variable wakes the thread
 * waiting in Pop.
 */
#include "MessageQueue.h"

void XMessageQueue::Push(std::span<const std::uint8_t> message) {
    {
        std::lock_guard lock(QueueMutex);
        Messages.emplace_back(message.begin(), message.end());
    }
    Changed.notify_one();
}

std::optional<std::vector<std::uint8_t>> XMessageQueue::Pop() {
    std::unique_lock lock(QueueMutex);
    Changed.wait(lock, [this] { return Closed || !Messages.empty(); });
    // Tested instead of Closed, so that messages queued before Close are still handed out.
    if (Messages.empty())
        return std::nullopt;
    std::vector<std::uint8_t> message = std::move(Messages.front());
    Messages.pop_front();
    return message;
}

void XMessageQueue::Close() {
    {
        std::lock_guard lock(QueueMutex);
        Closed = true;
    }
    Changed.notify_all();
}
