#pragma once

#include <array>
#include <atomic>

class XControllerMap;

// Which control changes of the thru input the window takes instead of the output: those of a
// learned controller, and while a row waits to learn one, every number it can learn. Written
// on the window thread, read on the thru input's thread without a lock.
class XControllerCapture {
public:
    // Safe from any thread.
    bool Captures(int channel, int number) const;
    // Window thread: takes the map's controllers.
    void Follow(const XControllerMap& map);
    // Window thread: the row of Byte waits to learn a controller; -1 when none does.
    void LearnFor(int byte);

private:
    static constexpr int Channels = 16;
    static constexpr int Numbers = 128;

    std::array<std::atomic<bool>, Channels * Numbers> Mapped{};
    std::atomic<int> LearningByte = -1;
};
