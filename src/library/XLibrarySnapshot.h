#pragma once

#include "library/XLibraryPatch.h"

#include <QStringList>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What the index holds about its files and patches, read at once and kept close to how it is
// stored: the names in UTF-8 in one block, each patch with the number of its file. The library
// window makes its rows from it on several threads, with no string made per value first.
struct XLibrarySnapshot {
    struct XStoredPatch {
        std::uint32_t File = 0; // in Files
        int Slot = 0;
        XPatchData Data{};
        std::uint32_t NameStart = 0; // in Names
        std::uint32_t NameSize = 0;
        QStringList Tags;
        bool Favourite = false;
        int Rating = 0;
        bool Hidden = false;
    };

    std::vector<XLibraryFile> Files;   // sorted by path, their patches left empty
    std::vector<XStoredPatch> Patches; // by file, then by slot
    // Where each file's patches start in Patches, and one past the last file's end.
    std::vector<std::size_t> FirstPatch;
    std::string Names;

    std::string_view NameOf(const XStoredPatch& patch) const {
        return std::string_view(Names).substr(patch.NameStart, patch.NameSize);
    }
    // Adds a patch of File, in any order; Group puts them in order once all are there.
    void Add(std::uint32_t file, int slot, const XPatchData& data, std::string_view name,
             QStringList tags, bool favourite);
    void Group();

    // The files with their patches in them.
    std::vector<XLibraryFile> TakeFiles();
    static XLibrarySnapshot Of(std::vector<XLibraryFile> files);
};
