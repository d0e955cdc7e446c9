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

// The library knows two sounds by their bytes: tone 40 is "Organ Blend", tone 50 "Strings Hall".
std::optional<XKnownSound> Library(const std::array<std::uint8_t, PatchByteCount>& data) {
    static const std::map<int, XKnownSound> known{
        {40, {"Organ Blend", "/banks/factory.cvb", 11}},
        {50, {"Strings Hall", "/banks/user/mine.cvb", 2}}};
    XPatch probe;
    probe.Tone() = data[6];
    if (probe.Data != data)
        return std::nullopt;
    const auto found = known.find(data[6]);
    return found == known.end() ? std::nullopt : std::optional(found->second);
}

} // namespace

// One bank through every case: Before is what the editor held, Incoming what came in.
TEST(SoundNames, ASlotTakesAKnownSoundsNameKeepsItsOwnOtherwiseAndTheNewOnesAreCounted) {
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
    EXPECT_EQ(names.Unknown(), std::vector<int>{2});
    ASSERT_EQ(names.Renamed().size(), 2u);
    EXPECT_EQ(names.Renamed()[0].Slot, 4);
    EXPECT_EQ(names.Renamed()[1].Sound.Slot, 11);
    EXPECT_EQ(names.Text(), "B1 is now Strings Hall, as in mine.cvb\n"
                            "C4 is now Organ Blend, as in factory.cvb");

    // The same bank again renames nothing, and says nothing.
    const XBank same = bank;
    EXPECT_FALSE(names.Follow(same, bank));
    EXPECT_TRUE(names.Renamed().empty());
    EXPECT_TRUE(names.Unknown().empty());
    EXPECT_TRUE(names.Text().isEmpty());
}
