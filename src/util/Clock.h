#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

// The millisecond tick count and sleeping, behind one process-wide instance so that tests can
// replace waiting with a clock that they drive themselves. Safe from any thread.
class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary fixed point; never goes backwards.
    virtual std::int64_t TickCount() = 0;
    virtual void Sleep(int milliseconds) = 0;
    // Begins a pause of Milliseconds that the caller does not wait for, and returns the tick
    // count at which it ends.
    virtual std::int64_t StartPause(int milliseconds) { return TickCount() + milliseconds; }
};

// std::chrono::steady_clock and std::this_thread::sleep_for.
class SystemClock : public Clock {
public:
    std::int64_t TickCount() override;
    void Sleep(int milliseconds) override;
};

// A clock that moves only when slept on. Sleep advances the tick count at once and then calls
// OnSleep, so a test can act at the moment the code under test is waiting.
class ManualClock : public Clock {
public:
    std::int64_t TickCount() override;
    void Sleep(int milliseconds) override;
    // Lets the pause pass at once, as a sleep: time moves on by Milliseconds and OnSleep runs.
    std::int64_t StartPause(int milliseconds) override;
    void Advance(int milliseconds);

    // Called with the length of each sleep, on the sleeping thread, after the time has moved.
    // No lock guards it: change it only while nothing sleeps on this clock.
    std::function<void(int milliseconds)> OnSleep;

private:
    std::mutex TimeMutex;
    std::int64_t Now = 0; // guarded by TimeMutex
};

// The instance everything waits on; the system clock unless a test installed another.
Clock& CurrentClock();

// Installs a clock for its own lifetime and puts the previous one back afterwards. Install it
// before any thread starts to wait, and keep it alive until the last waiter has returned.
class ScopedClock {
public:
    explicit ScopedClock(std::shared_ptr<Clock> replacement);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    std::shared_ptr<Clock> Previous;
};
