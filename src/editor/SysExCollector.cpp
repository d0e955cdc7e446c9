#include "editor/SysExCollector.h"

#include <algorithm>
#include <utility>

void SysExCollector::Append(std::span<const std::uint8_t> Incoming) {
    std::lock_guard Lock(BytesMutex);
    const std::size_t Room = Capacity - std::min(Capacity, std::size_t(Bytes.size()));
    const std::size_t Kept = std::min(Room, Incoming.size());
    Bytes.append(reinterpret_cast<const char*>(Incoming.data()), qsizetype(Kept));
}

QByteArray SysExCollector::Take() {
    std::lock_guard Lock(BytesMutex);
    return std::exchange(Bytes, QByteArray());
}

void SysExCollector::Clear() {
    std::lock_guard Lock(BytesMutex);
    Bytes.clear();
}

std::size_t SysExCollector::Size() const {
    std::lock_guard Lock(BytesMutex);
    return std::size_t(Bytes.size());
}
