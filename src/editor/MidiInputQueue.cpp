/*
 * Passes messages on first in, first out; Push tests for emptiness and appends under one lock, so
 * no Pop can fall between the two.
 */
#include "editor/MidiInputQueue.h"

bool MidiInputQueue::Push(const ShortMessage& message) {
    std::lock_guard lock(QueueMutex);
    const bool wasEmpty = Messages.empty();
    Messages.push_back(message);
    return wasEmpty;
}

std::optional<ShortMessage> MidiInputQueue::Pop() {
    std::lock_guard lock(QueueMutex);
    if (Messages.empty())
        return std::nullopt;
    const ShortMessage oldest = Messages.front();
    Messages.pop_front();
    return oldest;
}

bool MidiInputQueue::Empty() const {
    std::lock_guard lock(QueueMutex);
    return Messages.empty();
}
