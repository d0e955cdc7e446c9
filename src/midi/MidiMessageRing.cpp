/*
 * Carries messages from one writer thread to one reader thread without a lock, each as a header
 * word followed by its bytes. Written and Read are running byte counts, masked only to find a
 * place in the buffer, so their difference is the fill. Each side stores its own count with
 * release after copying, and the other loads it with acquire. The reader calls Begin for the
 * header, then Ready and Take for pieces, or Pop for a whole message.
 */
#include "midi/MidiMessageRing.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <thread>

namespace {

// The top bit of the header holds the mark and the rest the length: a marked message of 3 bytes
// has the header 0x80000003.
constexpr std::uint32_t MarkBit = 0x80000000u;
constexpr std::size_t LongestMessage = MarkBit - 1;

} // namespace

// A power of two lets a mask replace the modulo: 1000 becomes 1024. The minimum leaves room for a
// header and some data.
MidiMessageRing::MidiMessageRing(std::size_t capacity)
    : Capacity(std::bit_ceil(std::max<std::size_t>(capacity, 2 * HeaderSize))),
      Bytes(std::make_unique<std::uint8_t[]>(Capacity)) {}

std::size_t MidiMessageRing::Free() const {
    return Capacity - std::size_t(Written.load(std::memory_order_relaxed) -
                                  Read.load(std::memory_order_acquire));
}

std::size_t MidiMessageRing::Filled() const {
    return std::size_t(Written.load(std::memory_order_acquire) -
                       Read.load(std::memory_order_relaxed));
}

// Copies in two parts when the range passes the end: with a capacity of 16, 5 bytes at 30 start at
// 14, so 2 go there and 3 to the front.
void MidiMessageRing::Put(std::uint64_t at, const std::uint8_t* bytes, std::size_t count) {
    const std::size_t start = std::size_t(at & (Capacity - 1));
    const std::size_t first = std::min(count, Capacity - start);
    std::memcpy(Bytes.get() + start, bytes, first);
    std::memcpy(Bytes.get(), bytes + first, count - first);
}

void MidiMessageRing::Get(std::uint64_t at, std::uint8_t* bytes, std::size_t count) const {
    const std::size_t start = std::size_t(at & (Capacity - 1));
    const std::size_t first = std::min(count, Capacity - start);
    std::memcpy(bytes, Bytes.get() + start, first);
    std::memcpy(bytes + first, Bytes.get(), count - first);
}

void MidiMessageRing::Publish(std::size_t count) {
    Written.store(Written.load(std::memory_order_relaxed) + count, std::memory_order_release);
}

// Never waits: a message goes in whole or is counted as dropped.
bool MidiMessageRing::TryPush(std::span<const std::uint8_t> bytes, bool marked) {
    if (Broken || bytes.empty() || bytes.size() > LongestMessage ||
        Free() < HeaderSize + bytes.size()) {
        DroppedCount.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    const std::uint32_t header = std::uint32_t(bytes.size()) | (marked ? MarkBit : 0);
    const std::uint64_t at = Written.load(std::memory_order_relaxed);
    Put(at, reinterpret_cast<const std::uint8_t*>(&header), HeaderSize);
    Put(at + HeaderSize, bytes.data(), bytes.size());
    Publish(HeaderSize + bytes.size());
    return true;
}

// A message that fits goes in at once, so the reader never sees part of it; a longer one goes
// in as the reader makes room, its header with the first piece.
bool MidiMessageRing::PushWaiting(std::span<const std::uint8_t> bytes,
                                  const std::function<bool()>& goOn,
                                  std::chrono::microseconds step, bool marked) {
    if (Broken || bytes.empty() || bytes.size() > LongestMessage)
        return false;
    const std::size_t whole = HeaderSize + bytes.size();
    // A message larger than the ring waits until the ring is empty.
    const std::size_t first = std::min(whole, Capacity);
    while (Free() < first) {
        // Nothing is written yet, so giving up here leaves the ring usable.
        if (!goOn())
            return false;
        std::this_thread::sleep_for(step);
    }
    const std::uint32_t header = std::uint32_t(bytes.size()) | (marked ? MarkBit : 0);
    std::uint64_t at = Written.load(std::memory_order_relaxed);
    Put(at, reinterpret_cast<const std::uint8_t*>(&header), HeaderSize);
    std::size_t sent = std::min(bytes.size(), Free() - HeaderSize);
    Put(at + HeaderSize, bytes.data(), sent);
    Publish(HeaderSize + sent);
    while (sent < bytes.size()) {
        const std::size_t room = std::min(Free(), bytes.size() - sent);
        if (room == 0) {
            if (!goOn()) {
                // The header has promised more bytes than came, and a later message would be read
                // as the rest of this one, so every later push is refused.
                Broken = true;
                return false;
            }
            std::this_thread::sleep_for(step);
            continue;
        }
        at = Written.load(std::memory_order_relaxed);
        Put(at, bytes.data() + sent, room);
        Publish(room);
        sent += room;
    }
    return true;
}

bool MidiMessageRing::Begin() {
    if (CurrentLength > 0)
        return true;
    // At least one data byte must be there too, because CurrentFirst is read ahead without being
    // consumed.
    if (Filled() <= HeaderSize)
        return false;
    const std::uint64_t at = Read.load(std::memory_order_relaxed);
    std::uint32_t header = 0;
    Get(at, reinterpret_cast<std::uint8_t*>(&header), HeaderSize);
    Get(at + HeaderSize, &CurrentFirst, 1);
    CurrentLength = header & ~MarkBit;
    CurrentMarked = (header & MarkBit) != 0;
    CurrentRead = 0;
    Read.store(at + HeaderSize, std::memory_order_release);
    return true;
}

std::size_t MidiMessageRing::Ready() const {
    return std::min(Filled(), Remaining());
}

// The count must not exceed Ready. Taking the last byte zeroes CurrentLength, which lets Begin
// read the next header.
void MidiMessageRing::Take(std::uint8_t* out, std::size_t count) {
    const std::uint64_t at = Read.load(std::memory_order_relaxed);
    Get(at, out, count);
    Read.store(at + count, std::memory_order_release);
    CurrentRead += count;
    if (CurrentRead == CurrentLength) {
        CurrentLength = 0;
        CurrentRead = 0;
    }
}

// After a false return the header may already be consumed; the Current fields keep it for the next
// call.
bool MidiMessageRing::Pop(std::vector<std::uint8_t>& out, bool& marked) {
    if (!Begin() || Ready() < Remaining())
        return false;
    marked = CurrentMarked;
    out.resize(CurrentLength);
    Take(out.data(), out.size());
    return true;
}
