/*
 * Checks how a list of picked patches becomes a new bank: its order, the defaults after the last
 * pick, the single undo step and the offer to save a modified bank first. Both tests hand numbered
 * picks to the form and then read the bank, the window title and the questions asked.
 */
#include "EditorTestRig.h"
#include "model/SoundDump.h"

#include <QElapsedTimer>

namespace {

class NewBank : public EditorRig {
protected:
    // Numbers each pick in tone and name, so its place in the bank can be told: the first has tone
    // 10 and is "Pick 1".
    static std::vector<XPatch> Picks(int count) {
        std::vector<XPatch> patches(static_cast<std::size_t>(count));
        for (int index = 0; index < count; ++index) {
            patches[std::size_t(index)].Tone() = std::uint8_t(10 + index);
            patches[std::size_t(index)].Name = QStringLiteral("Pick %1").arg(index + 1);
        }
        return patches;
    }
};

} // namespace

// The picks fill the bank from A1 in order, the other slots get their defaults, and one Ctrl+Z
// gives the old bank back whole.
TEST_F(NewBank, ThePicksFillTheBankInOrderAsOneUntitledStep) {
    StartConnected();
    // A copy, to compare with after the undo; the reference taken further down shows the bank as
    // it then is.
    const XBank old = Form->Synthesizer().Patches;
    SentSinceLast();
    QElapsedTimer clock;
    clock.start();
    Form->NewBankFromPatches(Picks(3));
    EXPECT_LT(clock.elapsed(), 100);

    const XBank& bank = Form->Synthesizer().Patches;
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(bank[slot].Name, QStringLiteral("Pick %1").arg(slot + 1));
        EXPECT_EQ(bank[slot].Tone(), 10 + slot);
    }
    // With three picks slot 5 gets none, so it must equal a patch reset for that slot, slot name
    // included.
    XPatch fresh;
    ResetPatch(fresh, 5);
    EXPECT_EQ(bank[5].Data, fresh.Data);
    EXPECT_EQ(bank[5].Name, "B2");
    // The star marks a modified bank, and no file name follows because the new bank has no file
    // yet.
    EXPECT_EQ(Title(), "*");
    EXPECT_TRUE(Form->Modified());
    EXPECT_TRUE(Form->Synthesizer().PatchFile.isEmpty());
    EXPECT_TRUE(Dialogs.Questions.isEmpty());
    EXPECT_EQ(SentSinceLast(), Messages{EditBufferDump(0)});

    EXPECT_EQ(Form->Edits().Steps().UndoCount(), 1u);
    Form->Undo();
    for (int slot = 0; slot < PatchCount; ++slot) {
        EXPECT_EQ(bank[slot].Data, old[slot].Data) << slot;
        EXPECT_EQ(bank[slot].Name, old[slot].Name) << slot;
    }
}

TEST_F(NewBank, AModifiedBankIsOfferedForSavingFirstAndCancelKeepsIt) {
    StartConnected();
    Row<XParamSlider>("Tone").SetValue(20);
    // Cancel must stop the whole call: the title keeps its file name and slot 0 its tone of 20,
    // where the first pick would have brought 10.
    Dialogs.SaveChoices = {TSaveAnswer::Cancel};
    Form->NewBankFromPatches(Picks(2));
    EXPECT_EQ(Dialogs.Questions.size(), 1);
    EXPECT_EQ(Title(), "*bank.cvb");
    EXPECT_EQ(Form->Synthesizer().Patches[0].Tone(), 20);

    Dialogs.SaveChoices = {TSaveAnswer::No};
    Form->NewBankFromPatches(Picks(14)); // only twelve fit
    EXPECT_EQ(Form->Synthesizer().Patches[0].Name, "Pick 1");
    EXPECT_EQ(Form->Synthesizer().Patches[11].Name, "Pick 12");
}
