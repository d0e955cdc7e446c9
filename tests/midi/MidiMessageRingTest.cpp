#include "midi/MidiMessageRing.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// Message Number: a length from 1 to 40 and bytes that tell where each belongs; every 97th is
// longer than the whole ring used below, so that it has to be streamed.
Bytes MessageNumber(int number) {
    const std::size_t length = number % 97 == 0 ? 300 : 1 + std::size_t(number * 7 % 40);
    Bytes bytes(length);
    for (std::size_t index = 0; index < length; ++index)
        bytes[index] = std::uint8_t(number + index);
    return bytes;
}

bool Always() {
    return true;
}

} // namespace

// The writer runs ahead of a reader that, as a process cycle does, takes at most a few bytes at
// a time; the ring is small, so both wrap round it thousands of times.
TEST(MidiMessageRing, EveryMessageArrivesWholeAndInOrderThroughASmallRing) {
    MidiMessageRing ring(64);
    constexpr int Count = 5000;
    std::thread writer([&] {
        for (int number = 0; number < Count; ++number)
            ASSERT_TRUE(ring.PushWaiting(MessageNumber(number), Always, 10us));
    });
    int number = 0;
    Bytes message;
    std::uint8_t piece[16];
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (number < Count && std::chrono::steady_clock::now() < deadline) {
        if (!ring.Begin() || ring.Ready() == 0) {
            std::this_thread::yield();
            continue;
        }
        const std::size_t count = std::min(ring.Ready(), sizeof piece);
        ring.Take(piece, count);
        message.insert(message.end(), piece, piece + count);
        if (ring.Length() > 0)
            continue;
        ASSERT_EQ(message, MessageNumber(number)) << number;
        message.clear();
        ++number;
    }
    writer.join();
    EXPECT_EQ(number, Count);
    EXPECT_FALSE(ring.Begin());
}

// A sender is never the real-time thread: with the ring full it waits for the reader, and it
// gives up only when told to.
TEST(MidiMessageRing, AWriterWaitsForRoomUntilTheReaderMakesSomeOrItIsToldToStop) {
    MidiMessageRing ring(64);
    const Bytes message(28, 0x42);
    ASSERT_TRUE(ring.PushWaiting(message, Always));
    ASSERT_TRUE(ring.PushWaiting(message, Always));
    std::atomic<bool> done = false;
    auto waiting = std::async(std::launch::async, [&] {
        const bool pushed = ring.PushWaiting(message, Always, 100us);
        done = true;
        return pushed;
    });
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(done);
    Bytes out;
    bool marked = true;
    ASSERT_TRUE(ring.Pop(out, marked));
    EXPECT_EQ(out, message);
    EXPECT_FALSE(marked);
    EXPECT_TRUE(waiting.get());

    std::atomic<bool> goOn = true;
    auto stopped = std::async(std::launch::async,
                              [&] { return ring.PushWaiting(message, [&] { return goOn.load(); }); });
    goOn = false;
    EXPECT_FALSE(stopped.get());
    EXPECT_EQ(ring.Dropped(), 0u);
}

// The process side never waits: a message that does not fit is dropped whole and counted, the
// ones before it arrive intact, and room made by the reader takes the next one.
TEST(MidiMessageRing, AFloodedRingDropsWholeMessagesAndCountsThem) {
    MidiMessageRing ring(64);
    int pushed = 0;
    for (int number = 0; number < 40; ++number)
        pushed += ring.TryPush(Bytes{0xB0, std::uint8_t(number), 0x40}, number % 2 == 0);
    EXPECT_EQ(ring.Dropped(), std::uint64_t(40 - pushed));
    EXPECT_EQ(pushed, 64 / 7);
    Bytes out;
    bool marked = false;
    for (int number = 0; number < pushed; ++number) {
        ASSERT_TRUE(ring.Pop(out, marked));
        EXPECT_EQ(out, (Bytes{0xB0, std::uint8_t(number), 0x40}));
        EXPECT_EQ(marked, number % 2 == 0);
    }
    EXPECT_FALSE(ring.Pop(out, marked));
    EXPECT_TRUE(ring.TryPush(Bytes{0xF8}));
    ASSERT_TRUE(ring.Pop(out, marked));
    EXPECT_EQ(out, Bytes{0xF8});
}
