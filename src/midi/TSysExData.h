#pragma once

#include "midi/MidiService.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// A growable in-memory byte stream with a read position.
class TMemoryStream {
public:
    void Write(std::span<const std::uint8_t> bytes);
    // Copies up to Count bytes from the position on into Target; returns how many it copied.
    std::size_t Read(std::uint8_t* target, std::size_t count);

    std::span<const std::uint8_t> Bytes() const { return Content; }
    std::size_t Size() const { return Content.size(); }
    std::size_t Position() const { return ReadPosition; }
    void SetPosition(std::size_t newPosition);
    void Clear();

private:
    std::vector<std::uint8_t> Content;
    std::size_t ReadPosition = 0;
};

// The one receive buffer of an input port. While the port is open it belongs to the port's
// receive step on the service's thread; Open and Close touch it only while the service holds
// none of it.
class TSysExData {
public:
    static constexpr std::size_t BufferSize = 4096;

    MidiBufferHeader Header;
    std::array<std::uint8_t, BufferSize> Buffer{};
    // Collects the bytes of the buffer between hand-overs.
    TMemoryStream Stream;
};
