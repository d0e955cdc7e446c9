/*
 * Packs files and their patches into flat arrays and unpacks them again. Add appends patches and
 * names in whatever order they come; Group then orders the patches and builds FirstPatch, on which
 * TakeFiles relies. Of runs the whole path for files that carry their patches themselves.
 */
#include "library/XLibrarySnapshot.h"

#include <algorithm>

// The name's start is the length of Names before it is appended: "Organ" and then "Bass" get start
// 0, size 5 and start 5, size 4. Rating and Hidden keep their defaults here.
void XLibrarySnapshot::Add(std::uint32_t file, int slot, const XPatchData& data,
                           std::string_view name, QStringList tags, bool favourite) {
    Patches.push_back({file, slot, data, std::uint32_t(Names.size()), std::uint32_t(name.size()),
                       std::move(tags), favourite});
    Names += name;
}

// One counting pass puts the patches by file (unless they are already, as in an index stored in
// one go), keeping their order within one; a file's patches are then sorted by slot where they
// are not already.
void XLibrarySnapshot::Group() {
    // Each count goes one place past its file, so that the running sum gives starts: files with 2,
    // 0 and 3 patches count as 0, 2, 0, 3 and sum to 0, 2, 2, 5. Files must be complete by now,
    // and each patch's File must be an index into it.
    FirstPatch.assign(Files.size() + 1, 0);
    for (const XStoredPatch& patch : Patches)
        ++FirstPatch[patch.File + 1];
    for (std::size_t file = 0; file < Files.size(); ++file)
        FirstPatch[file + 1] += FirstPatch[file];
    const bool inOrder = std::is_sorted(
        Patches.begin(), Patches.end(),
        [](const XStoredPatch& left, const XStoredPatch& right) { return left.File < right.File; });
    if (!inOrder) {
        // A copy of the starts serves as the next free place per file, so FirstPatch itself stays
        // as it is.
        std::vector<std::size_t> next(FirstPatch.begin(), FirstPatch.end() - 1);
        std::vector<XStoredPatch> grouped(Patches.size());
        for (XStoredPatch& patch : Patches)
            grouped[next[patch.File]++] = std::move(patch);
        Patches = std::move(grouped);
    }
    const auto bySlot = [](const XStoredPatch& left, const XStoredPatch& right) {
        return left.Slot < right.Slot;
    };
    for (std::size_t file = 0; file < Files.size(); ++file) {
        const auto first = Patches.begin() + std::ptrdiff_t(FirstPatch[file]);
        const auto last = Patches.begin() + std::ptrdiff_t(FirstPatch[file + 1]);
        // std::sort does not keep the order of equals, so patches of one file with the same slot
        // may change places.
        if (!std::is_sorted(first, last, bySlot))
            std::sort(first, last, bySlot);
    }
}

// Needs Group to have run since the last Add. Files, patches and tags are moved out, so the
// snapshot has none of them afterwards.
std::vector<XLibraryFile> XLibrarySnapshot::TakeFiles() {
    std::vector<XLibraryFile> files = std::move(Files);
    for (std::size_t file = 0; file < files.size(); ++file) {
        std::vector<XLibraryPatch>& patches = files[file].Patches;
        patches.reserve(FirstPatch[file + 1] - FirstPatch[file]);
        for (std::size_t each = FirstPatch[file]; each < FirstPatch[file + 1]; ++each) {
            XStoredPatch& stored = Patches[each];
            const std::string_view name = NameOf(stored);
            patches.push_back({files[file].Path, stored.Slot,
                               QString::fromUtf8(name.data(), qsizetype(name.size())), stored.Data,
                               std::move(stored.Tags), stored.Favourite, stored.Rating,
                               stored.Hidden});
        }
    }
    Patches.clear();
    // The same single zero that Group leaves when there are no files.
    FirstPatch.assign(1, 0);
    return files;
}

// Files are numbered in the order given and not sorted here, so the caller passes them sorted by
// path.
XLibrarySnapshot XLibrarySnapshot::Of(std::vector<XLibraryFile> files) {
    XLibrarySnapshot snapshot;
    for (std::uint32_t file = 0; file < std::uint32_t(files.size()); ++file) {
        for (XLibraryPatch& patch : files[file].Patches) {
            const QByteArray name = patch.Name.toUtf8();
            snapshot.Add(file, patch.Slot, patch.Data,
                         std::string_view(name.constData(), std::size_t(name.size())),
                         std::move(patch.Tags), patch.Favourite);
            // Add does not take these two; the new patch is still the last one because Group has
            // not run yet.
            snapshot.Patches.back().Rating = patch.Rating;
            snapshot.Patches.back().Hidden = patch.Hidden;
        }
        // The tags were moved out above, and the snapshot's files are kept without patches.
        files[file].Patches.clear();
    }
    snapshot.Files = std::move(files);
    snapshot.Group();
    return snapshot;
}
