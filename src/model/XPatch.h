#pragma once

#include <QString>
#include <array>
#include <cstdint>

inline constexpr int PatchCount = 12;
inline constexpr int PatchByteCount = 17;
// The patch number of the synthesizer's edit buffer.
inline constexpr int EditBufferNumber = 127;

// One sound memory: seventeen parameter bytes in dump order, then the name. Dumps and bank files
// take Data as a whole; everything else names a byte through its accessor.
struct XPatch {
    std::array<std::uint8_t, PatchByteCount> Data{};
    QString Name;

    std::uint8_t& Registration() { return Data[0]; }
    std::uint8_t Registration() const { return Data[0]; }
    std::uint8_t& Octave() { return Data[1]; }
    std::uint8_t Octave() const { return Data[1]; }
    std::uint8_t& Ensemble() { return Data[2]; }
    std::uint8_t Ensemble() const { return Data[2]; }
    std::uint8_t& EnsembleOn() { return Data[3]; }
    std::uint8_t EnsembleOn() const { return Data[3]; }
    std::uint8_t& Crescendo() { return Data[4]; }
    std::uint8_t Crescendo() const { return Data[4]; }
    std::uint8_t& Release() { return Data[5]; }
    std::uint8_t Release() const { return Data[5]; }
    std::uint8_t& Tone() { return Data[6]; }
    std::uint8_t Tone() const { return Data[6]; }
    std::uint8_t& Tremolo() { return Data[7]; }
    std::uint8_t Tremolo() const { return Data[7]; }
    std::uint8_t& Split() { return Data[8]; }
    std::uint8_t Split() const { return Data[8]; }
    std::uint8_t& SplitKey() { return Data[9]; }
    std::uint8_t SplitKey() const { return Data[9]; }
    std::uint8_t& Envelope() { return Data[10]; }
    std::uint8_t Envelope() const { return Data[10]; }
    std::uint8_t& Attack() { return Data[11]; }
    std::uint8_t Attack() const { return Data[11]; }
    std::uint8_t& Decay() { return Data[12]; }
    std::uint8_t Decay() const { return Data[12]; }
    std::uint8_t& Balance() { return Data[13]; }
    std::uint8_t Balance() const { return Data[13]; }
    std::uint8_t& Animate() { return Data[14]; }
    std::uint8_t Animate() const { return Data[14]; }
    std::uint8_t& Phaser() { return Data[15]; }
    std::uint8_t Phaser() const { return Data[15]; }
    std::uint8_t& Reverb() { return Data[16]; }
    std::uint8_t Reverb() const { return Data[16]; }
};

// "A1" .. "C4" for the slot indexes 0 .. 11.
QString SlotName(int index);

// Every byte to its default and the name to the slot's name.
void ResetPatch(XPatch& patch, int index);
