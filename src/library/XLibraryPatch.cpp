#include "library/XLibraryPatch.h"

#include <algorithm>

XPatchData PatchData(const XPatch& patch) {
    XPatchData data{};
    std::copy_n(patch.Bytes(), PatchByteCount, data.begin());
    return data;
}
