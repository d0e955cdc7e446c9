/*
 * A mutex-guarded byte buffer that cuts off whatever exceeds its capacity.
 */
#include "editor/SysExCollector.h"

#include <algorithm>
#include <utility>

void SysExCollector::Append(std::span<const std::uint8_t> incoming) {
    std::lock_guard lock(BytesMutex);
    // The inner min keeps the unsigned subtraction from wrapping. With 65530 bytes held, room is
    // 6, and a piece of 10 loses its last 4.
    const std::size_t room = Capacity - std::min(Capacity, std::size_t(Bytes.size()));
    const std::size_t kept = std::min(room, incoming.size());
    Bytes.append(reinterpret_cast<const char*>(incoming.data()), qsizetype(kept));
}

QByteArray SysExCollector::Take() {
    std::lock_guard lock(BytesMutex);
    return std::exchange(Bytes, QByteArray());
}

void SysExCollector::Clear() {
    std::lock_guard lock(BytesMutex);
    Bytes.clear();
}

std::size_t SysExCollector::Size() const {
    std::lock_guard lock(BytesMutex);
    return std::size_t(Bytes.size());
}
