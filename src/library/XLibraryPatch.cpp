#include "library/XLibraryPatch.h"

#include <algorithm>

XPatchData PatchData(const XPatch& patch) {
    XPatchData data{};
    std::ranges::copy(patch.Data, data.begin());
    return data;
}

XPatch MakePatch(const XPatchData& data, const QString& name) {
    XPatch patch;
    patch.Data = data;
    patch.Name = name;
    return patch;
}
