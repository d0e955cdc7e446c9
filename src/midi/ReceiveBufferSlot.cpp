/*
 * Keeps at most one queued buffer and passes System Exclusive bytes through it; each hand-over
 * empties the slot until the handler adds a buffer again.
 */
#include "midi/ReceiveBufferSlot.h"

#include <algorithm>
#include <cstring>
#include <utility>

void ReceiveBufferSlot::Add(MidiBufferHeader& buffer) {
    std::lock_guard lock(SlotMutex);
    Queued = &buffer;
}

MidiBufferHeader* ReceiveBufferSlot::Take() {
    std::lock_guard lock(SlotMutex);
    // Reading and clearing under one lock means that two threads can never both get the same
    // buffer.
    return std::exchange(Queued, nullptr);
}

std::size_t ReceiveBufferSlot::Deliver(std::span<const std::uint8_t> bytes,
                                       const MidiInputHandler& handler) {
    std::size_t handedOver = 0;
    // Ten bytes through a 4-byte buffer, queued again each time with BytesRecorded at 0, go as 4,
    // 4 and 2; if it is not queued again after the first piece, the result is 4.
    while (handedOver < bytes.size()) {
        MidiBufferHeader* buffer = Take();
        if (!buffer || buffer->BytesRecorded >= buffer->BufferLength)
            break;
        const std::size_t piece = std::min<std::size_t>(
            bytes.size() - handedOver, buffer->BufferLength - buffer->BytesRecorded);
        std::memcpy(buffer->Data + buffer->BytesRecorded, bytes.data() + handedOver, piece);
        buffer->BytesRecorded += static_cast<std::uint32_t>(piece);
        buffer->Flags |= MidiBufferHeader::Done;
        handedOver += piece;
        // The handler runs without the slot's lock, because it queues the buffer again.
        handler({MidiInputEvent::Kind::LongData, {}, buffer});
    }
    return handedOver;
}

void ReceiveBufferSlot::ReturnQueued(const MidiInputHandler& handler) {
    MidiBufferHeader* buffer = Take();
    if (!buffer)
        return;
    buffer->Flags |= MidiBufferHeader::Done;
    handler({MidiInputEvent::Kind::LongData, {}, buffer});
}
