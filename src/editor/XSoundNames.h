#pragma once

#include "model/XBankHistory.h"
#include "model/XPatch.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// A sound the library knows, as the bank file seen most recently holds it.
struct XKnownSound {
    QString Name;
    QString File; // absolute path
    int Slot = 0;
};

// Answers the known sound with exactly these parameter bytes, or nothing.
using XSoundLookup =
    std::function<std::optional<XKnownSound>(const std::array<std::uint8_t, PatchByteCount>&)>;

// The synthesizer's dumps carry no names, so after a receive or an import a slot's name follows
// its sound: a slot whose bytes are exactly a sound the library knows takes that sound's name; a
// slot whose bytes did not change keeps the name it had; any other slot keeps its name and counts
// as changed on the synthesizer. Runs on the window thread; the look-ups are the caller's.
class XSoundNames {
public:
    struct XRenamed {
        int Slot = 0;
        XKnownSound Sound;
    };

    explicit XSoundNames(XSoundLookup lookup);

    // Bank came in over Before; its names are set in place. Answers whether a name changed.
    bool Follow(const XBank& before, XBank& bank);

    // What the last Follow did: the slots renamed, and the slots whose new bytes no known sound
    // has, in slot order.
    const std::vector<XRenamed>& Renamed() const { return renamed; }
    const std::vector<int>& Unknown() const { return unknown; }
    // The renamed slots, one line each: "C4 is now Organ Blend, as in factory.cvb"; empty when
    // no name changed.
    QString Text() const;

private:
    XSoundLookup lookup;
    std::vector<XRenamed> renamed;
    std::vector<int> unknown;
};
