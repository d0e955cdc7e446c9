#pragma once

#include "model/XPatch.h"

#include <QString>
#include <cstdint>
#include <span>
#include <vector>

// The two System Exclusive messages of the synthesizer: the 32-byte sound dump that carries one
// patch's seventeen bytes, and the 7-byte request for one.

inline constexpr int DumpSize = 32;
inline constexpr int RequestSize = 7;
// Offset of the patch number in both messages.
inline constexpr int DumpNumberOffset = 5;

// Results of ValidateDump, in the order in which the checks run.
enum class XDumpResult {
    Valid = 0,       // the patch has been updated
    WrongLength = 1, // not exactly 32 bytes, an empty message included
    WrongHeader = 2, // not F0h 3Eh 19h
    WrongType = 3,   // not a sound dump
    WrongNumber = 4, // not the patch number asked for
    BadChecksum = 5,
};

// The sound dump of Patch as patch Number (0..11, or 127 for the edit buffer).
std::vector<std::uint8_t> BuildDump(const XPatch& patch, int number, std::int32_t deviceId);

// Checks Message as a sound dump for patch Expected (0..127, or -1 for any number). Only a valid
// dump changes Patch, and then only its seventeen bytes. The device number, the zero bytes and
// the closing byte are not examined, so a dump of another device is accepted.
XDumpResult ValidateDump(std::span<const std::uint8_t> message, XPatch& patch, int expected);

// Whether Bytes could be the first bytes of a sound dump: its header and type as far as Bytes go.
bool StartsLikeDump(std::span<const std::uint8_t> bytes);

// The request for the dump of patch Number.
std::vector<std::uint8_t> BuildRequest(int number, std::int32_t deviceId);

// "Invalid Patch: " / "Invalid Checksum: " and the slot name, or "Edit Buffer" for 127.
QString InvalidPatchText(int number);
QString InvalidChecksumText(int number);
