#pragma once

#include "midi/TMidiInput.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

// Collects what an input port hands to its handlers on the service's thread.
class MidiRecorder {
public:
    using Short = std::array<std::uint8_t, 3>;

    void Attach(TMidiInput& Input) {
        Input.OnShortMessage = [this](std::uint8_t Status, std::uint8_t Data1, std::uint8_t Data2) {
            {
                std::lock_guard Lock(RecordMutex);
                ShortMessages.push_back({Status, Data1, Data2});
            }
            Changed.notify_all();
        };
        Input.OnSysEx = [this](TMemoryStream& Stream) {
            std::vector<std::uint8_t> Piece(Stream.Size());
            Stream.Read(Piece.data(), Piece.size());
            {
                std::lock_guard Lock(RecordMutex);
                SysExByteCount += Piece.size();
                SysExPieces.push_back(std::move(Piece));
            }
            Changed.notify_all();
        };
    }

    // For a real service: wait until so much has arrived, or Timeout has passed.
    bool WaitForShorts(std::size_t Count, std::chrono::milliseconds Timeout) {
        std::unique_lock Lock(RecordMutex);
        return Changed.wait_for(Lock, Timeout, [&] { return ShortMessages.size() >= Count; });
    }
    bool WaitForSysExBytes(std::size_t Count, std::chrono::milliseconds Timeout) {
        std::unique_lock Lock(RecordMutex);
        return Changed.wait_for(Lock, Timeout, [&] { return SysExByteCount >= Count; });
    }

    std::vector<Short> Shorts() const {
        std::lock_guard Lock(RecordMutex);
        return ShortMessages;
    }
    std::vector<std::vector<std::uint8_t>> Pieces() const {
        std::lock_guard Lock(RecordMutex);
        return SysExPieces;
    }
    std::vector<std::uint8_t> SysExBytes() const {
        std::vector<std::uint8_t> Joined;
        for (const auto& Piece : Pieces())
            Joined.insert(Joined.end(), Piece.begin(), Piece.end());
        return Joined;
    }

private:
    mutable std::mutex RecordMutex;
    std::vector<Short> ShortMessages;                   // guarded by RecordMutex
    std::vector<std::vector<std::uint8_t>> SysExPieces; // guarded by RecordMutex
    std::size_t SysExByteCount = 0;                     // guarded by RecordMutex
    std::condition_variable Changed;                    // with RecordMutex
};

// A System Exclusive message of Size bytes, F0 and F7 included, with a counting body.
inline std::vector<std::uint8_t> SysExMessage(std::size_t Size) {
    std::vector<std::uint8_t> Message(Size);
    for (std::size_t Index = 0; Index < Size; ++Index)
        Message[Index] = static_cast<std::uint8_t>(Index % 127);
    Message.front() = 0xF0;
    Message.back() = 0xF7;
    return Message;
}
