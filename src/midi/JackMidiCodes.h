#pragma once

#include <cstdint>

// The codes of the errors that the JACK service raises.
struct JackMidiCodes {
    enum : std::int32_t {
        ServerGone = 10,
        NoDevice = 11,
        Port = 12,
        BadMessage = 13,
    };
};
