#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>

// The System Exclusive bytes received on the editor's input, in the order they arrived,
// whatever pieces they came in. The MIDI service's thread appends; the window thread reads and
// empties. Safe from any thread.
class SysExCollector {
public:
    void Append(std::span<const std::uint8_t> Bytes);
    // Everything collected so far; the collector is empty afterwards.
    QByteArray Take();
    void Clear();
    std::size_t Size() const;

private:
    mutable std::mutex BytesMutex;
    QByteArray Bytes; // guarded by BytesMutex
};
