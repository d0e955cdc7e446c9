/*
 * Merges kind and channel by OR: B0h on channel 2 gives B2h.
 */
#include "editor/ChannelMessages.h"

std::uint8_t ChannelStatus(std::uint8_t kind, std::int32_t channel) {
    return std::uint8_t((kind | channel) & 0xFF);
}
