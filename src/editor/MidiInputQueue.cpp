#include "editor/MidiInputQueue.h"

bool MidiInputQueue::Push(const TShortMessage& Message) {
    std::lock_guard Lock(QueueMutex);
    const bool WasEmpty = Messages.empty();
    Messages.push_back(Message);
    return WasEmpty;
}

std::optional<TShortMessage> MidiInputQueue::Pop() {
    std::lock_guard Lock(QueueMutex);
    if (Messages.empty())
        return std::nullopt;
    const TShortMessage Oldest = Messages.front();
    Messages.pop_front();
    return Oldest;
}

bool MidiInputQueue::Empty() const {
    std::lock_guard Lock(QueueMutex);
    return Messages.empty();
}
