#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// One short message: its three bytes, and the ones of them that go on the wire. The packed form
// holds the status in bits 0 to 7, then Data1 and Data2. A program change leaves with two bytes:
// a third one would be read by the receiver as running status and change its program a second
// time.
class ShortMessage {
public:
    // A message whose status byte is not a status byte, or that starts or ends a System
    // Exclusive message, has no short form and gets size 0.
    explicit ShortMessage(std::uint32_t packed);
    // A message as it arrived, with 0 for each data byte it did not have.
    ShortMessage(std::uint8_t status, std::uint8_t data1, std::uint8_t data2);

    std::span<const std::uint8_t> Bytes() const { return {Wire.data(), Size}; }
    // The three bytes as given, whatever the size.
    std::uint8_t Status() const { return Wire[0]; }
    std::uint8_t Data1() const { return Wire[1]; }
    std::uint8_t Data2() const { return Wire[2]; }

    // Bytes that a message with this status byte has, status included; 0 for no short message.
    static std::size_t Length(std::uint8_t status);
    static std::uint32_t Pack(std::uint8_t status, std::uint8_t data1, std::uint8_t data2);

private:
    std::array<std::uint8_t, 3> Wire{};
    std::size_t Size = 0;
};
