/*
 * Keeps the bytes and the read position apart: writing appends without moving the position, and
 * reading moves it without removing bytes.
 */
#include "midi/TSysExData.h"

#include <algorithm>

void TMemoryStream::Write(std::span<const std::uint8_t> bytes) {
    Content.insert(Content.end(), bytes.begin(), bytes.end());
}

std::size_t TMemoryStream::Read(std::uint8_t* target, std::size_t count) {
    // With 10 bytes and position 8, a request for 5 copies 2.
    const std::size_t available = ReadPosition < Content.size() ? Content.size() - ReadPosition : 0;
    const std::size_t copied = std::min(count, available);
    std::copy_n(Content.begin() + static_cast<std::ptrdiff_t>(ReadPosition), copied, target);
    ReadPosition += copied;
    return copied;
}

void TMemoryStream::SetPosition(std::size_t newPosition) {
    ReadPosition = newPosition;
}

void TMemoryStream::Clear() {
    Content.clear();
    ReadPosition = 0;
}
