/*
 * Converts between typed names and patch numbers, with SlotName as the one source of slot names.
 * Surrounding spaces are ignored, so " edit " gives EditBufferNumber.
 */
#include "PatchTarget.h"

#include "model/XPatch.h"

std::optional<int> ParsePatchTarget(const QString& text) {
    const QString name = text.trimmed().toUpper();
    if (name == QLatin1String("EDIT"))
        return EditBufferNumber;
    for (int index = 0; index < PatchCount; ++index) {
        if (name == SlotName(index))
            return index;
    }
    return std::nullopt;
}

QString PatchTargetName(int number) {
    return number == EditBufferNumber ? QStringLiteral("Edit Buffer") : SlotName(number);
}
