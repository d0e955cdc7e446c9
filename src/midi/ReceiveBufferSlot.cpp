#include "midi/ReceiveBufferSlot.h"

#include <algorithm>
#include <cstring>
#include <utility>

void ReceiveBufferSlot::Add(MidiBufferHeader& Buffer) {
    std::lock_guard Lock(SlotMutex);
    Queued = &Buffer;
}

MidiBufferHeader* ReceiveBufferSlot::Take() {
    std::lock_guard Lock(SlotMutex);
    return std::exchange(Queued, nullptr);
}

std::size_t ReceiveBufferSlot::Deliver(std::span<const std::uint8_t> Bytes,
                                       const MidiInputHandler& Handler) {
    std::size_t HandedOver = 0;
    while (HandedOver < Bytes.size()) {
        MidiBufferHeader* Buffer = Take();
        if (!Buffer || Buffer->BytesRecorded >= Buffer->BufferLength)
            break;
        const std::size_t Piece = std::min<std::size_t>(
            Bytes.size() - HandedOver, Buffer->BufferLength - Buffer->BytesRecorded);
        std::memcpy(Buffer->Data + Buffer->BytesRecorded, Bytes.data() + HandedOver, Piece);
        Buffer->BytesRecorded += static_cast<std::uint32_t>(Piece);
        Buffer->Flags |= MidiBufferHeader::Done;
        HandedOver += Piece;
        // The handler runs without the slot's lock, because it queues the buffer again.
        Handler({MidiInputEvent::Kind::LongData, {}, Buffer});
    }
    return HandedOver;
}

void ReceiveBufferSlot::ReturnQueued(const MidiInputHandler& Handler) {
    MidiBufferHeader* Buffer = Take();
    if (!Buffer)
        return;
    Buffer->Flags |= MidiBufferHeader::Done;
    Handler({MidiInputEvent::Kind::LongData, {}, Buffer});
}
