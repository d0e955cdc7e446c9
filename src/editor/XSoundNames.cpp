#include "editor/XSoundNames.h"

#include <QFileInfo>
#include <QStringList>
#include <utility>

XSoundNames::XSoundNames(XSoundLookup soundLookup) : lookup(std::move(soundLookup)) {}

// An import names every patch it took after its slot; a slot whose bytes stayed gets its old
// name back, so an import of what the bank already held renames nothing.
bool XSoundNames::Follow(const XBank& before, XBank& bank) {
    renamed.clear();
    unknown.clear();
    bool changed = false;
    for (int slot = 0; slot < PatchCount; ++slot) {
        const XPatch& old = before[std::size_t(slot)];
        XPatch& patch = bank[std::size_t(slot)];
        if (patch.Data == old.Data) {
            patch.Name = old.Name;
            continue;
        }
        const std::optional<XKnownSound> known = lookup ? lookup(patch.Data) : std::nullopt;
        if (!known) {
            patch.Name = old.Name;
            unknown.push_back(slot);
            continue;
        }
        if (known->Name == old.Name) {
            patch.Name = old.Name;
            continue;
        }
        patch.Name = known->Name;
        renamed.push_back({slot, *known});
        changed = true;
    }
    return changed;
}

QString XSoundNames::Text() const {
    QStringList lines;
    for (const XRenamed& entry : renamed)
        lines << QStringLiteral("%1 is now %2, as in %3")
                     .arg(SlotName(entry.Slot), entry.Sound.Name,
                          QFileInfo(entry.Sound.File).fileName());
    return lines.join(QLatin1Char('\n'));
}
