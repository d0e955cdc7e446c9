#include "editor/SysExCollector.h"

#include <utility>

void SysExCollector::Append(std::span<const std::uint8_t> Incoming) {
    std::lock_guard Lock(BytesMutex);
    Bytes.append(reinterpret_cast<const char*>(Incoming.data()), qsizetype(Incoming.size()));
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
