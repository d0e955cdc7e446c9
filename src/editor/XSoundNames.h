#pragma once

#include "library/XLibraryPatch.h"
#include "model/XBankHistory.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

// Answers, for each of the bytes in order, the sound the library knows with exactly those bytes
// (its name, file and slot, from the file seen most recently), or nothing.
using XSoundLookup =
    std::function<std::vector<std::optional<XLibraryPatch>>(const std::vector<XPatchData>& data)>;

// The sounds of the library's index at DatabasePath; an index that does not exist yet knows
// none (and is not made for the asking).
XSoundLookup IndexSounds(const QString& databasePath);

// The synthesizer's dumps carry no names, so after a receive or an import a slot's name follows
// its sound: a slot whose bytes are exactly a sound the library knows takes that sound's name; a
// slot whose bytes did not change keeps the name it had, and so does any other slot (the library
// lists its memory as changed on the synthesizer). Runs on the window thread.
class XSoundNames {
public:
    struct XRenamed {
        int Slot = 0;
        XLibraryPatch Sound;
    };

    explicit XSoundNames(XSoundLookup lookup);

    // Bank came in over Before; its names are set in place, all the slots that changed looked
    // up at once. A look-up that fails leaves every changed slot its name and is said in Text.
    // Answers whether a name changed.
    bool Follow(const XBank& before, XBank& bank);

    // The slots the last Follow renamed, in slot order.
    const std::vector<XRenamed>& Renamed() const { return RenamedList; }
    // The renamed slots, one line each: "C4 is now Organ Blend, as in factory.cvb", and why the
    // library could not be asked; empty when there is nothing to say.
    QString Text() const;

private:
    std::vector<std::optional<XLibraryPatch>> LookUp(const std::vector<XPatchData>& data);

    XSoundLookup Lookup;
    std::vector<XRenamed> RenamedList;
    QString Failure;
};
