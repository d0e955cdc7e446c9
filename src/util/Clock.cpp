#include "util/Clock.h"

#include <chrono>
#include <thread>

namespace {

std::mutex CurrentMutex;
// guarded by CurrentMutex
std::shared_ptr<Clock> Current = std::make_shared<SystemClock>();

std::shared_ptr<Clock> ExchangeClock(std::shared_ptr<Clock> Replacement) {
    std::lock_guard Lock(CurrentMutex);
    Current.swap(Replacement);
    return Replacement;
}

} // namespace

std::int64_t SystemClock::TickCount() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SystemClock::Sleep(int Milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(Milliseconds));
}

std::int64_t ManualClock::TickCount() {
    std::lock_guard Lock(TimeMutex);
    return Now;
}

void ManualClock::Sleep(int Milliseconds) {
    Advance(Milliseconds);
    if (OnSleep)
        OnSleep(Milliseconds);
}

void ManualClock::Advance(int Milliseconds) {
    std::lock_guard Lock(TimeMutex);
    Now += Milliseconds;
}

Clock& CurrentClock() {
    std::lock_guard Lock(CurrentMutex);
    return *Current;
}

ScopedClock::ScopedClock(std::shared_ptr<Clock> Replacement)
    : Previous(ExchangeClock(std::move(Replacement))) {}

ScopedClock::~ScopedClock() {
    ExchangeClock(std::move(Previous));
}
