#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

// A lock-free ring of MIDI messages between one writer thread and one reader thread, with the
// bytes inline: each message is a four-byte header (its length and a mark) and its bytes. Neither
// side allocates or takes a lock, so the real-time thread may be either.
//
// Two ways to write: TryPush puts a message in whole or, when it does not fit, drops it and
// counts it (what the real-time side does, which must never wait); PushWaiting waits for room
// (what a sender does, which is never the real-time thread), and streams a message longer than
// the whole ring into it piece by piece.
//
// Two ways to read: Pop takes a whole message; Begin, Ready and Take read the current message in
// pieces as the bytes become ready (what the real-time side does to spread a long message over
// cycles).
class MidiMessageRing {
public:
    static constexpr std::size_t HeaderSize = 4;

    // Capacity is rounded up to a power of two.
    explicit MidiMessageRing(std::size_t capacity);
    MidiMessageRing(const MidiMessageRing&) = delete;
    MidiMessageRing& operator=(const MidiMessageRing&) = delete;

    // Writer side.
    bool TryPush(std::span<const std::uint8_t> bytes, bool marked = false);
    // Waits while GoOn holds; false when GoOn ended the wait before the whole message was in.
    // A long message cut short that way leaves the ring for good: the reader waits for the rest
    // of it, and nothing is written after it.
    bool PushWaiting(std::span<const std::uint8_t> bytes, const std::function<bool()>& goOn,
                     std::chrono::microseconds step = std::chrono::microseconds(500),
                     bool marked = false);
    // Bytes written and read since the start, headers included; either side may ask.
    std::uint64_t WrittenCount() const { return Written.load(std::memory_order_acquire); }
    std::uint64_t ReadCount() const { return Read.load(std::memory_order_acquire); }
    // How many messages TryPush dropped.
    std::uint64_t Dropped() const { return DroppedCount.load(std::memory_order_relaxed); }

    // Reader side: a whole message into Out, or false when none is ready.
    bool Pop(std::vector<std::uint8_t>& out, bool& marked);
    // Starts on the next message when none is under way; false when none has begun to arrive.
    bool Begin();
    // Of the current message: its length, what is still to be read, and how much of that is
    // ready now.
    std::size_t Length() const { return CurrentLength; }
    std::size_t Remaining() const { return CurrentLength - CurrentRead; }
    std::size_t Ready() const;
    std::uint8_t FirstByte() const { return CurrentFirst; }
    bool Marked() const { return CurrentMarked; }
    // Copies Count ready bytes of the current message to Out and moves past them; the message
    // ends once all of it was read.
    void Take(std::uint8_t* out, std::size_t count);

private:
    std::size_t Free() const;
    std::size_t Filled() const;
    void Put(std::uint64_t at, const std::uint8_t* bytes, std::size_t count);
    void Get(std::uint64_t at, std::uint8_t* bytes, std::size_t count) const;
    void Publish(std::size_t count);

    const std::size_t Capacity;
    const std::unique_ptr<std::uint8_t[]> Bytes;
    // Bytes written and bytes read since the start; each is written by one side only. A cache
    // line of padding keeps the two sides from sharing one; padding rather than alignment, so
    // that a ring may live wherever its owner does (a shared pointer's block, a sanitizer's
    // stack) without asking for more than the usual alignment.
    static constexpr std::size_t CacheLine = 64;
    std::atomic<std::uint64_t> Written = 0;
    [[maybe_unused]] char WrittenLine[CacheLine] = {};
    std::atomic<std::uint64_t> Read = 0;
    [[maybe_unused]] char ReadLine[CacheLine] = {};
    std::atomic<std::uint64_t> DroppedCount = 0;
    // The writer's own: set once a long message was cut short.
    bool Broken = false;
    // The reader's own: the message under way.
    std::size_t CurrentLength = 0;
    std::size_t CurrentRead = 0;
    std::uint8_t CurrentFirst = 0;
    bool CurrentMarked = false;
};
