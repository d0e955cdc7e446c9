#include "midi/TSysExData.h"

#include <algorithm>

void TMemoryStream::Write(std::span<const std::uint8_t> Bytes) {
    Content.insert(Content.end(), Bytes.begin(), Bytes.end());
}

std::size_t TMemoryStream::Read(std::uint8_t* Target, std::size_t Count) {
    const std::size_t Available = ReadPosition < Content.size() ? Content.size() - ReadPosition : 0;
    const std::size_t Copied = std::min(Count, Available);
    std::copy_n(Content.begin() + static_cast<std::ptrdiff_t>(ReadPosition), Copied, Target);
    ReadPosition += Copied;
    return Copied;
}

void TMemoryStream::SetPosition(std::size_t NewPosition) {
    ReadPosition = NewPosition;
}

void TMemoryStream::Clear() {
    Content.clear();
    ReadPosition = 0;
}
