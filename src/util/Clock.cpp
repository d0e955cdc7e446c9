/*
 * Keeps the process-wide clock and implements the real and the manual one. ScopedClock swaps its
 * clock in and later swaps the old one back, so nested scopes must end in reverse order.
 */
#include "util/Clock.h"

#include <chrono>
#include <thread>

namespace {

std::mutex CurrentMutex;
// guarded by CurrentMutex
std::shared_ptr<Clock> Current = std::make_shared<SystemClock>();

std::shared_ptr<Clock> ExchangeClock(std::shared_ptr<Clock> replacement) {
    std::lock_guard lock(CurrentMutex);
    // After the swap the parameter holds the old clock, which goes back to the caller instead of
    // being destroyed under the lock.
    Current.swap(replacement);
    return replacement;
}

} // namespace

std::int64_t SystemClock::TickCount() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SystemClock::Sleep(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::int64_t ManualClock::TickCount() {
    std::lock_guard lock(TimeMutex);
    return Now;
}

void ManualClock::Sleep(int milliseconds) {
    // Advance has released TimeMutex by the time OnSleep runs, so the callback may itself call
    // TickCount or Advance without deadlock.
    Advance(milliseconds);
    if (OnSleep)
        OnSleep(milliseconds);
}

std::int64_t ManualClock::StartPause(int milliseconds) {
    Sleep(milliseconds);
    return TickCount();
}

void ManualClock::Advance(int milliseconds) {
    std::lock_guard lock(TimeMutex);
    Now += milliseconds;
}

Clock& CurrentClock() {
    std::lock_guard lock(CurrentMutex);
    return *Current;
}

ScopedClock::ScopedClock(std::shared_ptr<Clock> replacement)
    : Previous(ExchangeClock(std::move(replacement))) {}

ScopedClock::~ScopedClock() {
    ExchangeClock(std::move(Previous));
}
