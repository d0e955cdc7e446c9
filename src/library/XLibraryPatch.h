#pragma once

#include "model/XPatch.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

// The seventeen parameter bytes of a patch in dump order: what makes two patches the same sound,
// whatever their names, and what tags and favourites are kept by.
using XPatchData = std::array<std::uint8_t, PatchByteCount>;

// One patch of a bank file on disk, as the library lists it.
struct XLibraryPatch {
    QString File; // absolute path
    int Slot = 0; // 0..11
    QString Name;
    XPatchData Data{};
    QStringList Tags;
    bool Favourite = false;
    int Rating = 0; // 1 to 5, 0 for none
    bool Hidden = false;
};

// One bank file on disk and what reading it gave. A file that could not be read, or only in
// part, says why in Error; the patches read before the stop are still listed.
struct XLibraryFile {
    QString Path;
    qint64 Size = 0;
    qint64 ModifiedMs = 0; // last modification, milliseconds since the epoch
    QString Error;
    std::vector<XLibraryPatch> Patches;
};

XPatchData PatchData(const XPatch& patch);
// A patch of the bank with these bytes and this name.
XPatch MakePatch(const XPatchData& data, const QString& name);
