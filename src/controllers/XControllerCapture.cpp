/*
 * Keeps a flag per channel and controller number, plus the byte waiting to learn, in atomics that
 * Captures reads while Follow and LearnFor write them.
 */
#include "controllers/XControllerCapture.h"

#include "controllers/XControllerMap.h"
#include "model/ParameterTable.h"

bool XControllerCapture::Captures(int channel, int number) const {
    if (channel < 0 || channel >= Channels || number < 0 || number >= Numbers)
        return false;
    if (Mapped[std::size_t(channel * Numbers + number)].load(std::memory_order_relaxed))
        return true;
    const int byte = LearningByte.load(std::memory_order_relaxed);
    const XParameterRow* row = byte < 0 ? nullptr : TargetRow(byte);
    return row && Learnable(number, *row);
}

void XControllerCapture::Follow(const XControllerMap& map) {
    // Collected here first, so a controller mapped before and after is never briefly unmapped for
    // the reading thread. Channel 1, number 7 has index 135.
    std::array<bool, Channels * Numbers> mapped{};
    for (const XControllerMapping& mapping : map.Mappings())
        mapped[std::size_t(mapping.Channel * Numbers + mapping.Number)] = true;
    for (std::size_t index = 0; index < mapped.size(); ++index)
        Mapped[index].store(mapped[index], std::memory_order_relaxed);
}

void XControllerCapture::LearnFor(int byte) {
    LearningByte.store(byte, std::memory_order_relaxed);
}
