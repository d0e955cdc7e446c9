#pragma once

#include "interface/params/XValueLocation.h"
#include "model/XPatch.h"

// The byte of Patch that a parameter row edits, or none for a row without one (Byte -1).
inline XValueRef<std::uint8_t> PatchField(XPatch& patch, int byte) {
    if (byte < 0)
        return nullptr;
    return patch.Data.at(byte);
}
