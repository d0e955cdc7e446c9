#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>

// The System Exclusive bytes received on the editor's input, in the order they arrived,
// whatever pieces they came in. The MIDI service's thread appends; the window thread reads and
// empties. Safe from any thread.
//
// Only the head of the stream is kept, up to Capacity bytes. A transfer empties the collector
// before each request and reads one reply of a dump's length; a collection longer than that is
// invalid by its length alone, whatever follows, so dropping the rest changes no transfer's
// outcome, while bytes that arrive with no transfer running can no longer grow it without bound.
class SysExCollector {
public:
    static constexpr std::size_t Capacity = 64 * 1024;

    void Append(std::span<const std::uint8_t> bytes);
    // Everything collected so far; the collector is empty afterwards.
    QByteArray Take();
    void Clear();
    std::size_t Size() const;

private:
    mutable std::mutex BytesMutex;
    QByteArray Bytes; // guarded by BytesMutex
};
