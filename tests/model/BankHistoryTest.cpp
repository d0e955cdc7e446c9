/*
 * Changes a bank directly, records it in a history and checks that undo and redo bring back the
 * right states. Reset sets the starting point, and Record compares the bank with the last known
 * state and adds a step only when something differs. Undo and Redo rewrite the bank passed to them
 * and return the step, or null when there is none left.
 */
#include "model/XBankHistory.h"
#include "model/XSynthesizer.h"

#include <gtest/gtest.h>

namespace {

// Compares names and data of all slots, so a step that restored only one of the two would be
// noticed.
bool Same(const XBank& left, const XBank& right) {
    for (std::size_t slot = 0; slot < left.size(); ++slot) {
        if (left[slot].Name != right[slot].Name || left[slot].Data != right[slot].Data)
            return false;
    }
    return true;
}

class BankHistoryTest : public ::testing::Test {
protected:
    BankHistoryTest() { History.Reset(Bank); }

    XBank Bank = XSynthesizer().Patches;
    XBankHistory History;
};

TEST_F(BankHistoryTest, StepsUndoAndRedoInOrderAndKeepOnlyWhatChanged) {
    const XBank start = Bank;
    Bank[0].Registration() = 10;
    ASSERT_TRUE(History.Record(Bank, false));
    Bank[3].Name = "Renamed";
    Bank[3].Tone() = 5;
    Bank[5].Reverb() = 7;
    ASSERT_TRUE(History.Record(Bank, false));
    EXPECT_FALSE(History.Record(Bank, false)) << "nothing changed, no step";
    const XBank after = Bank;

    const XHistoryStep* step = History.Undo(Bank);
    ASSERT_NE(step, nullptr);
    // The last step touched slots 3 and 5 only. Slot 3 holds one changed byte, the tone, and its
    // name; the registration of slot 0 belongs to the step before and stays 10.
    ASSERT_EQ(step->Patches.size(), 2u);
    EXPECT_EQ(step->Patches[0].Slot, 3);
    EXPECT_EQ(step->Patches[0].Bytes.size(), 1u);
    EXPECT_TRUE(step->Patches[0].NameChanged);
    EXPECT_EQ(Bank[3].Name, "A4");
    EXPECT_EQ(Bank[0].Registration(), 10);
    History.Undo(Bank);
    EXPECT_TRUE(Same(Bank, start));
    EXPECT_EQ(History.Undo(Bank), nullptr);

    History.Redo(Bank);
    History.Redo(Bank);
    EXPECT_TRUE(Same(Bank, after));
    EXPECT_EQ(History.Redo(Bank), nullptr);

    History.Undo(Bank);
    Bank[1].Octave() = 2;
    History.Record(Bank, false);
    EXPECT_FALSE(History.CanRedo()) << "a new step ends the redo list";
    // The undo left one step and the new change adds another.
    EXPECT_EQ(History.UndoCount(), 2u);
}

TEST_F(BankHistoryTest, PanelTurnsAndTypedNamesJoinOneStepOtherChangesDoNot) {
    struct Case {
        const char* Name;
        void (*Change)(XBank& bank, int round);
        bool FromMidi;
        std::size_t Steps;
    } cases[] = {
        {"one knob on the panel", [](XBank& b, int r) { b[0].Tone() = std::uint8_t(r + 1); }, true,
         1},
        {"one knob in the window", [](XBank& b, int r) { b[0].Tone() = std::uint8_t(r + 1); },
         false, 3},
        {"a name typed", [](XBank& b, int r) { b[2].Name += QChar('a' + r); }, false, 1},
        {"two knobs on the panel",
         [](XBank& b, int r) {
             // Rounds 0, 1 and 2 turn reverb, tone and reverb, so no two neighbouring changes
             // concern the same knob and nothing is joined.
             if (r % 2)
                 b[0].Tone() = std::uint8_t(r + 1);
             else
                 b[0].Reverb() = std::uint8_t(r + 1);
         },
         true, 3},
    };
    for (const Case& each : cases) {
        Bank = XSynthesizer().Patches;
        History.Reset(Bank);
        for (int round = 0; round < 3; ++round) {
            each.Change(Bank, round);
            History.Record(Bank, each.FromMidi);
        }
        EXPECT_EQ(History.UndoCount(), each.Steps) << each.Name;
        // However the changes were joined, undoing until null must lead back to the default bank.
        while (History.Undo(Bank))
            ;
        EXPECT_TRUE(Same(Bank, XSynthesizer().Patches)) << each.Name;
    }
}

TEST_F(BankHistoryTest, ADepthBoundDropsTheOldestSteps) {
    XBankHistory shallow(3);
    shallow.Reset(Bank);
    for (int round = 1; round <= 5; ++round) {
        // Odd rounds write slot 1 and even rounds slot 0. With room for three steps, rounds 3, 4
        // and 5 can be undone, which leaves slot 1 at the 1 from the first round.
        Bank[std::size_t(round % 2)].Registration() = std::uint8_t(round);
        shallow.Record(Bank, false);
    }
    EXPECT_EQ(shallow.UndoCount(), 3u);
    while (shallow.Undo(Bank))
        ;
    EXPECT_EQ(Bank[1].Registration(), 1) << "the first two steps are gone";
}

} // namespace
