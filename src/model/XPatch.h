#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

inline constexpr int PatchCount = 12;
inline constexpr int PatchByteCount = 17;
// The patch number of the synthesizer's edit buffer.
inline constexpr int EditBufferNumber = 127;

// One sound memory: seventeen parameter bytes in dump order, then the name. Binders reach a
// byte through the record's address plus its position, so the bytes stay contiguous.
struct XPatch {
    std::uint8_t Registration = 0;
    std::uint8_t Octave = 0;
    std::uint8_t Ensemble = 0;
    std::uint8_t EnsembleOn = 0;
    std::uint8_t Crescendo = 0;
    std::uint8_t Release = 0;
    std::uint8_t Tone = 0;
    std::uint8_t Tremolo = 0;
    std::uint8_t Split = 0;
    std::uint8_t SplitKey = 0;
    std::uint8_t Envelope = 0;
    std::uint8_t Attack = 0;
    std::uint8_t Decay = 0;
    std::uint8_t Balance = 0;
    std::uint8_t Animate = 0;
    std::uint8_t Phaser = 0;
    std::uint8_t Reverb = 0;
    QString Name;

    std::uint8_t* Bytes() { return &Registration; }
    const std::uint8_t* Bytes() const { return &Registration; }
};

static_assert(offsetof(XPatch, Reverb) == PatchByteCount - 1);

// "A1" .. "C4" for the slot indexes 0 .. 11.
QString SlotName(int index);

// Every byte to its default and the name to the slot's name.
void ResetPatch(XPatch& patch, int index);
