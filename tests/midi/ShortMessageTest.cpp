#include "midi/ShortMessage.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct ArrivedCase {
    std::uint8_t Status, Data1, Data2;
    Bytes Wire;
};

// A message made from the bytes it arrived with keeps all three, and sends only the ones its
// status calls for, the same as one made from its packed form.
TEST(ShortMessage, KeepsTheBytesItArrivedWithAndSendsThoseItsStatusCallsFor) {
    const std::vector<ArrivedCase> cases = {
        {0x93, 60, 100, {0x93, 60, 100}},
        {0xC2, 5, 0, {0xC2, 5}},
        {0xF8, 0, 0, {0xF8}},
        {0xF0, 1, 2, {}},
        {0x12, 7, 9, {}},
    };
    for (const ArrivedCase& c : cases) {
        const ShortMessage message(c.Status, c.Data1, c.Data2);
        EXPECT_EQ(message.Status(), c.Status);
        EXPECT_EQ(message.Data1(), c.Data1);
        EXPECT_EQ(message.Data2(), c.Data2);
        EXPECT_EQ(Bytes(message.Bytes().begin(), message.Bytes().end()), c.Wire) << int(c.Status);
        const ShortMessage packed(ShortMessage::Pack(c.Status, c.Data1, c.Data2));
        EXPECT_EQ(Bytes(packed.Bytes().begin(), packed.Bytes().end()), c.Wire) << int(c.Status);
    }
}

} // namespace
