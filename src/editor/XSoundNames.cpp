/*
 * Gives the changed slots of a bank the names of matching library sounds. Follow compares the two
 * banks, hands all the changed bytes to LookUp in one batch and applies the names that come back.
 * LookUp turns an exception of the lookup into Failure, and Text reports that along with the
 * renamed slots of the same run.
 */
#include "editor/XSoundNames.h"

#include "library/XLibraryDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <exception>
#include <utility>

XSoundLookup IndexSounds(const QString& databasePath) {
    return [databasePath](const std::vector<XPatchData>& data) {
        // Tested on each call, so an index made later is found by the same lookup.
        if (!QFileInfo::exists(databasePath))
            return std::vector<std::optional<XLibraryPatch>>(data.size());
        XLibraryDatabase index(databasePath);
        return index.KnownSounds(data);
    };
}

XSoundNames::XSoundNames(XSoundLookup soundLookup) : Lookup(std::move(soundLookup)) {}

std::vector<std::optional<XLibraryPatch>> XSoundNames::LookUp(const std::vector<XPatchData>& data) {
    Failure.clear();
    if (data.empty() || !Lookup)
        return std::vector<std::optional<XLibraryPatch>>(data.size());
    try {
        std::vector<std::optional<XLibraryPatch>> known = Lookup(data);
        // Follow indexes the answer by position, so a short one is padded with empty entries.
        known.resize(data.size());
        return known;
    } catch (const std::exception& error) {
        Failure = QString::fromStdString(error.what());
        return std::vector<std::optional<XLibraryPatch>>(data.size());
    }
}

// An import names every patch it took after its slot; a slot whose bytes stayed gets its old
// name back, so an import of what the bank already held renames nothing.
bool XSoundNames::Follow(const XBank& before, XBank& bank) {
    RenamedList.clear();
    std::vector<int> changedSlots;
    std::vector<XPatchData> changedData;
    for (int slot = 0; slot < PatchCount; ++slot) {
        XPatch& patch = bank[std::size_t(slot)];
        if (patch.Data != before[std::size_t(slot)].Data) {
            changedSlots.push_back(slot);
            changedData.push_back(patch.Data);
        }
        // Changed slots get the old name too: it is what remains when the sound is unknown or the
        // look-up fails.
        patch.Name = before[std::size_t(slot)].Name;
    }
    const std::vector<std::optional<XLibraryPatch>> known = LookUp(changedData);
    // Both lists run in step: if slots 2 and 5 changed, known[1] belongs to slot 5.
    for (std::size_t at = 0; at < changedSlots.size(); ++at) {
        const int slot = changedSlots[at];
        XPatch& patch = bank[std::size_t(slot)];
        if (known[at] && known[at]->Name != patch.Name) {
            patch.Name = known[at]->Name;
            RenamedList.push_back({slot, *known[at]});
        }
    }
    return !RenamedList.empty();
}

QString XSoundNames::Text() const {
    QStringList lines;
    for (const XRenamed& entry : RenamedList)
        lines << QStringLiteral("%1 is now %2, as in %3")
                     .arg(SlotName(entry.Slot), entry.Sound.Name,
                          QFileInfo(entry.Sound.File).fileName());
    // A failed look-up renames nothing, so this is then the only line.
    if (!Failure.isEmpty())
        lines << QStringLiteral("The names were not looked up in the library: ") + Failure;
    return lines.join(QLatin1Char('\n'));
}
