#include "MessageQueue.h"

void XMessageQueue::Push(std::span<const std::uint8_t> Message) {
    {
        std::lock_guard Lock(QueueMutex);
        Messages.emplace_back(Message.begin(), Message.end());
    }
    Changed.notify_one();
}

std::optional<std::vector<std::uint8_t>> XMessageQueue::Pop() {
    std::unique_lock Lock(QueueMutex);
    Changed.wait(Lock, [this] { return Closed || !Messages.empty(); });
    if (Messages.empty())
        return std::nullopt;
    std::vector<std::uint8_t> Message = std::move(Messages.front());
    Messages.pop_front();
    return Message;
}

void XMessageQueue::Close() {
    {
        std::lock_guard Lock(QueueMutex);
        Closed = true;
    }
    Changed.notify_all();
}
