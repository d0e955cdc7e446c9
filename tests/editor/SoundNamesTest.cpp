#include "editor/XSoundNames.h"

#include <gtest/gtest.h>
#include <map>

namespace {

XPatch Sound(std::uint8_t tone, const QString& name) {
    XPatch patch;
    patch.Tone() = tone;
    patch.Name = name;
    return patch;
}

XLibraryPatch Known(const QString& file, int slot, const QString& name) {
    XLibraryPatch patch;
    patch.File = file;
    patch.Slot = slot;
    patch.Name = name;
    return patch;
}

// The library knows two sounds by their bytes: tone 40 is "Organ Blend", tone 50 "Strings Hall".
std::vector<std::optional<XLibraryPatch>> Library(const std::vector<XPatchData>& data) {
    static const std::map<int, XLibraryPatch> known{
        {40, Known("/banks/factory.cvb", 11, "Organ Blend")},
        {50, Known("/banks/user/mine.cvb", 2, "Strings Hall")}};
    std::vector<std::optional<XLibraryPatch>> found;
    for (const XPatchData& each : data) {
        const auto sound = known.find(each[6]);
        found.push_back(sound != known.end() && Sound(each[6], {}).Data == each
                            ? std::optional(sound->second)
                            : std::nullopt);
    }
    return found;
}

} // namespace

// One bank through every case: Before is what the editor held, Incoming what came in.
TEST(SoundNames, ASlotTakesAKnownSoundsNameAndKeepsItsOwnOtherwise) {
    struct Case {
        int Slot;
        XPatch Before;
        XPatch Incoming;
        QString Name;
    };
    const std::vector<Case> cases{
        {11, Sound(50, "Strings Hall"), Sound(40, "Strings Hall"), "Organ Blend"}, // known
        {0, Sound(50, "Pad"), Sound(50, "Pad"), "Pad"},  // unchanged, known
        {1, Sound(1, "Bells"), Sound(1, "A2"), "Bells"}, // unchanged, an import's slot name
        {2, Sound(1, "Mine"), Sound(7, "Mine"), "Mine"}, // changed, unknown
        {3, Sound(1, "Organ Blend"), Sound(40, "Organ Blend"), "Organ Blend"}, // known, same name
        {4, Sound(2, "Thin"), Sound(50, "D"), "Strings Hall"}};                // known
    XBank before;
    for (int slot = 0; slot < PatchCount; ++slot)
        before[std::size_t(slot)] = Sound(std::uint8_t(slot + 100), SlotName(slot));
    XBank bank = before;
    for (const Case& entry : cases) {
        before[std::size_t(entry.Slot)] = entry.Before;
        bank[std::size_t(entry.Slot)] = entry.Incoming;
    }
    XSoundNames names(Library);

    EXPECT_TRUE(names.Follow(before, bank));

    for (const Case& entry : cases)
        EXPECT_EQ(bank[std::size_t(entry.Slot)].Name, entry.Name) << entry.Slot;
    ASSERT_EQ(names.Renamed().size(), 2u);
    EXPECT_EQ(names.Renamed()[0].Slot, 4);
    EXPECT_EQ(names.Renamed()[1].Sound.Slot, 11);
    EXPECT_EQ(names.Text(), "B1 is now Strings Hall, as in mine.cvb\n"
                            "C4 is now Organ Blend, as in factory.cvb");

    // The same bank again renames nothing, and says nothing.
    const XBank same = bank;
    EXPECT_FALSE(names.Follow(same, bank));
    EXPECT_TRUE(names.Renamed().empty());
    EXPECT_TRUE(names.Text().isEmpty());
}

// A library that cannot be read renames nothing and says why; the receive itself stands.
TEST(SoundNames, ALookUpThatFailsKeepsTheNamesAndIsSaid) {
    XBank before;
    before[3] = Sound(1, "Mine");
    XBank bank = before;
    bank[3] = Sound(40, "D");
    XSoundNames names(
        [](const std::vector<XPatchData>&) -> std::vector<std::optional<XLibraryPatch>> {
            throw std::runtime_error("the library index is damaged");
        });
    EXPECT_FALSE(names.Follow(before, bank));
    EXPECT_EQ(bank[3].Name, "Mine");
    EXPECT_EQ(bank[3].Tone(), 40);
    EXPECT_EQ(names.Text(),
              "The names were not looked up in the library: the library index is damaged");
}
