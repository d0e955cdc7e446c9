#pragma once

#include "midi/MidiService.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

// Records what a service's watch reports, on the service's thread, for a test to wait on.
class MidiWatchLog {
public:
    explicit MidiWatchLog(MidiService& service)
        : Token(service.Watch([this](MidiSystemChange change) {
              {
                  std::lock_guard lock(LogMutex);
                  Changes.push_back(change);
              }
              Arrived.notify_all();
          })) {}

    int Count(MidiSystemChange change) const {
        std::lock_guard lock(LogMutex);
        return int(std::count(Changes.begin(), Changes.end(), change));
    }
    // Waits until Condition holds, checking it at every report; true when it did in Timeout.
    template <typename Condition>
    bool WaitUntil(Condition&& condition, std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        std::unique_lock lock(LogMutex);
        for (;;) {
            const std::size_t seen = Changes.size();
            lock.unlock();
            if (condition())
                return true;
            lock.lock();
            if (!Arrived.wait_until(lock, deadline, [&] { return Changes.size() != seen; }))
                return false;
        }
    }

private:
    mutable std::mutex LogMutex;
    std::condition_variable Arrived;       // with LogMutex
    std::vector<MidiSystemChange> Changes; // guarded by LogMutex
    std::unique_ptr<MidiService::WatchToken> Token;
};
