#pragma once

#include "midi/TMidiInput.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

// Collects what an input port hands to its handlers on the service's thread.
class MidiRecorder {
public:
    using Short = std::array<std::uint8_t, 3>;

    // A control change that no test sends otherwise: counted, never recorded.
    static constexpr Short Probe = {0xB0, 0x7F, 0x7F};

    void Attach(TMidiInput& input) {
        input.OnShortMessage = [this](std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
            {
                std::lock_guard lock(RecordMutex);
                if (Short{status, data1, data2} == Probe)
                    ++ProbesHeard;
                else
                    ShortMessages.push_back({status, data1, data2});
            }
            Changed.notify_all();
        };
        input.OnSysEx = [this](TMemoryStream& stream) {
            std::vector<std::uint8_t> piece(stream.Size());
            stream.Read(piece.data(), piece.size());
            {
                std::lock_guard lock(RecordMutex);
                SysExByteCount += piece.size();
                SysExPieces.push_back(std::move(piece));
            }
            Changed.notify_all();
        };
    }

    // For a real service: wait until so much has arrived, or Timeout has passed.
    bool WaitForShorts(std::size_t count, std::chrono::milliseconds timeout) {
        std::unique_lock lock(RecordMutex);
        return Changed.wait_for(lock, timeout, [&] { return ShortMessages.size() >= count; });
    }
    bool WaitForSysExBytes(std::size_t count, std::chrono::milliseconds timeout) {
        std::unique_lock lock(RecordMutex);
        return Changed.wait_for(lock, timeout, [&] { return SysExByteCount >= count; });
    }

    // For a real service, whose ports connect a moment after they open and count short messages
    // only after a pause: Send sends the probe (its bytes given) every few milliseconds until
    // one arrives, or Timeout has passed. What is sent afterwards arrives.
    template <typename Sender> bool WaitUntilHeard(Sender&& send, std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        std::unique_lock lock(RecordMutex);
        while (ProbesHeard == 0 && std::chrono::steady_clock::now() < deadline) {
            lock.unlock();
            send(std::vector<std::uint8_t>(Probe.begin(), Probe.end()));
            lock.lock();
            Changed.wait_for(lock, std::chrono::milliseconds(10), [&] { return ProbesHeard > 0; });
        }
        return ProbesHeard > 0;
    }

    std::vector<Short> Shorts() const {
        std::lock_guard lock(RecordMutex);
        return ShortMessages;
    }
    std::vector<std::vector<std::uint8_t>> Pieces() const {
        std::lock_guard lock(RecordMutex);
        return SysExPieces;
    }
    std::vector<std::uint8_t> SysExBytes() const {
        std::vector<std::uint8_t> joined;
        for (const auto& piece : Pieces())
            joined.insert(joined.end(), piece.begin(), piece.end());
        return joined;
    }

private:
    mutable std::mutex RecordMutex;
    std::vector<Short> ShortMessages;                   // guarded by RecordMutex
    std::vector<std::vector<std::uint8_t>> SysExPieces; // guarded by RecordMutex
    std::size_t SysExByteCount = 0;                     // guarded by RecordMutex
    int ProbesHeard = 0;                                // guarded by RecordMutex
    std::condition_variable Changed;                    // with RecordMutex
};

// A System Exclusive message of Size bytes, F0 and F7 included, with a counting body.
inline std::vector<std::uint8_t> SysExMessage(std::size_t size) {
    std::vector<std::uint8_t> message(size);
    for (std::size_t index = 0; index < size; ++index)
        message[index] = static_cast<std::uint8_t>(index % 127);
    message.front() = 0xF0;
    message.back() = 0xF7;
    return message;
}
