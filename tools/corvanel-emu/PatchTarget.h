#pragma once

#include <QString>
#include <optional>

// A memory or the edit buffer as a person names it: "A1" to "C4" (any letter case) for the
// memories 0 to 11, "edit" for the edit buffer (127).
std::optional<int> ParsePatchTarget(const QString& text);

// "A1" to "C4", or "Edit Buffer" for 127.
QString PatchTargetName(int number);
