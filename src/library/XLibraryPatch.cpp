/*
 * Converts between bank patches and their bare bytes, which carry no name.
 */
#include "library/XLibraryPatch.h"

XPatchData PatchData(const XPatch& patch) {
    return patch.Data;
}

XPatch MakePatch(const XPatchData& data, const QString& name) {
    XPatch patch;
    patch.Data = data;
    patch.Name = name;
    return patch;
}
