#include "PatchTarget.h"

#include "editor/model/XPatch.h"

std::optional<int> ParsePatchTarget(const QString& Text) {
    const QString Name = Text.trimmed().toUpper();
    if (Name == QLatin1String("EDIT"))
        return EditBufferNumber;
    for (int Index = 0; Index < PatchCount; ++Index) {
        if (Name == SlotName(Index))
            return Index;
    }
    return std::nullopt;
}

QString PatchTargetName(int Number) {
    return Number == EditBufferNumber ? QStringLiteral("Edit Buffer") : SlotName(Number);
}
