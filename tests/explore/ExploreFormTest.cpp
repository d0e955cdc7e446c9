/*
 * Runs the explore window against a fake host that keeps a bank, an undo history and a model of
 * the synthesizer's edit buffer, and logs control changes with their time and output cycle. The
 * window's tools work on the current slot through the host, and what they send lands in the fake's
 * buffer, so a test can compare bank, buffer and log. The window may hold changes back, so a test
 * lets it settle before it reads the buffer, or ends output cycles by hand where the fake plays an
 * output with cycles.
 */
#include "explore/IExploreHost.h"
#include "explore/TExploreForm.h"
#include "explore/TMorphPad.h"
#include "explore/core/ExploreOperators.h"
#include "explore/core/RowChanges.h"
#include "explore/core/XEditBufferMirror.h"
#include "model/SoundDump.h"
#include "model/XBankHistory.h"
#include "model/XSynthesizer.h"
#include "util/XRegistry.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {

// The editor as the window sees it: a bank with its history, and a synthesizer's edit buffer
// that follows what is sent to it.
class FakeExploreHost : public IExploreHost {
public:
    FakeExploreHost() {
        for (int slot = 0; slot < PatchCount; ++slot)
            ResetPatch(Bank[std::size_t(slot)], slot);
        // Slots 1 and 2 get the few bytes the tests aim at: Release 120 and Octave 2 in slot 1,
        // byte 16 at 100 in slot 2. This comes before the history is reset, so it is no step that
        // could be undone.
        Bank[1].Data[5] = 120;
        Bank[1].Data[1] = 2;
        Bank[2].Data[16] = 100;
        History.Reset(Bank);
        EditBuffer = Bank[0];
        Registry.OpenKey(QStringLiteral("\\Software\\Quillvane\\Corvanel"));
    }

    int CurrentSlot() const override { return Current; }
    const XPatch& Slot(int index) const override { return Bank[std::size_t(index)]; }
    bool Busy() const override { return false; }
    // Takes over the bytes only, so the slot keeps its name whatever patch comes in. The edit
    // buffer is left alone: it follows what the window sends, which lets a test catch a window
    // that applies a patch and fails to send it.
    void ApplyToCurrent(const XPatch& patch) override {
        Bank[std::size_t(Current)].Data = patch.Data;
        History.Record(Bank, false);
    }
    // As the editor does: the step's bytes leave, so the buffer holds the current patch.
    void Undo() override {
        History.Undo(Bank);
        EditBuffer = Bank[std::size_t(Current)];
    }
    void Redo() override {
        History.Redo(Bank);
        EditBuffer = Bank[std::size_t(Current)];
    }
    std::size_t UndoCount() const override { return History.UndoCount(); }
    // Counts each request and returns what the test has set. The empty default plays a synthesizer
    // that does not reply.
    std::optional<XPatch> ReceiveEditBuffer() override {
        ++Requests;
        return EditBufferAnswer;
    }
    // Logs the message and changes the buffer model at once, even with Cycles set. Queued grows by
    // the three bytes of a control change, so a mark taken afterwards is reached once EndCycle has
    // carried them.
    void SendControlChange(int number, int value) override {
        ControlChanges.push_back({number, value, Clock.nsecsElapsed(), Cycle});
        Queued += 3;
        for (int byte = 0; byte < PatchByteCount; ++byte) {
            if (SendingController(byte) == number)
                EditBuffer.Data[std::size_t(byte)] = std::uint8_t(value);
        }
    }
    void SendDump(const XPatch& patch) override {
        ++Dumps;
        Queued += DumpSize;
        EditBuffer = patch;
    }
    void PickInLibrary() override { ++LibraryPicks; }
    XRegistry& Settings() override { return Registry; }
    // With Cycles set, the output goes by cycles that the test ends, as a JACK port does: what
    // was sent before a cycle ended has left.
    std::uint64_t SentMark() const override {
        return Cycles ? Queued : IExploreHost::SentMark();
    }
    // A mark is a count of queued bytes. With 6 queued and 0 carried, mark 6 has not left; once
    // EndCycle sets Carried to 6, it has.
    bool MarkLeft(std::uint64_t mark) const override {
        return Cycles ? Carried >= mark : IExploreHost::MarkLeft(mark);
    }
    bool KeepsLatestControl() const override { return KeepsLatest; }
    // What is queued so far counts as gone, and later control changes are logged under the next
    // cycle number.
    void EndCycle() {
        Carried = Queued;
        ++Cycle;
    }

    const XPatch& CurrentPatch() const { return Bank[std::size_t(Current)]; }

    // One logged control change. At is in nanoseconds of Clock, and Cycle is the number of cycles
    // ended before it.
    struct XSent {
        int Number;
        int Value;
        qint64 At;
        int Cycle;
    };
    XBank Bank;
    XBankHistory History;
    int Current = 0;
    XPatch EditBuffer;
    std::vector<XSent> ControlChanges;
    int Dumps = 0;
    int Requests = 0;
    int LibraryPicks = 0;
    std::optional<XPatch> EditBufferAnswer;
    XRegistry Registry;
    QElapsedTimer Clock;
    bool Cycles = false;
    bool KeepsLatest = false;
    std::uint64_t Queued = 0;
    std::uint64_t Carried = 0;
    int Cycle = 0;
};

class ExploreFormTest : public ::testing::Test {
protected:
    // The clock must run before a send takes its time from it. The stored locks are cleared before
    // the window is built, because a new window takes them up and one test's locks could otherwise
    // reach the next. What the opening sent is dropped from the log at the end.
    ExploreFormTest() {
        Host.Clock.start();
        Host.Registry.WriteGroupString(QStringLiteral("Explore"), QStringLiteral("Locks"), {});
        Form = std::make_unique<TExploreForm>(nullptr, Host, 1234);
        Form->show();
        QApplication::processEvents();
        Host.ControlChanges.clear();
    }

    // Waits for what the window holds back until the end of a period.
    void Settle() {
        QApplication::processEvents();
        // A failed ASSERT leaves only this helper, so the calling test goes on and reports its own
        // comparisons too.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !Form->Waiting(); }, 10000));
    }

    // Declared before Form and therefore destroyed after it, since the window is given a reference
    // to the host.
    FakeExploreHost Host;
    std::unique_ptr<TExploreForm> Form;
};

} // namespace

TEST_F(ExploreFormTest, MutateIsOneStepThatSendsOneControlChangePerChangedRowAndListsThem) {
    Form->SetLocked(9, true); // SplitKey, the row without a control change of its own
    Form->SetLocked(16, true);
    const XPatch before = Host.CurrentPatch();
    Form->StrengthField().setValue(80);
    QTest::keyClick(Form.get(), Qt::Key_M, Qt::ControlModifier);
    Settle();
    const XPatch after = Host.CurrentPatch();
    EXPECT_EQ(Host.History.UndoCount(), 1u);
    EXPECT_EQ(after.Data[16], before.Data[16]);
    const std::vector<XRowChange> changed = ChangedRows(before, after);
    ASSERT_FALSE(changed.empty());
    // emplace refuses a number already in the map, so a second message for one controller fails
    // the check even if it carries the same value.
    std::map<int, int> sent;
    for (const auto& message : Host.ControlChanges)
        EXPECT_TRUE(sent.emplace(message.Number, message.Value).second) << "sent twice";
    std::map<int, int> expected;
    QStringList lines;
    for (const XRowChange& change : changed) {
        expected.emplace(SendingController(change.Row->Byte), change.After);
        lines << ChangeText(change);
    }
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(Host.Dumps, 0);
    EXPECT_EQ(Form->ChangeLines(), lines);
    EXPECT_EQ(Host.EditBuffer.Data, after.Data);

    // Nothing has to settle after the undo, because the fake's Undo puts the patch into the buffer
    // itself.
    QTest::keyClick(Form.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Host.CurrentPatch().Data, before.Data);
    EXPECT_EQ(Host.EditBuffer.Data, before.Data);
}

TEST_F(ExploreFormTest, AgainTakesTheLastMutationBackAndRunsItOnceMore) {
    const XPatch before = Host.CurrentPatch();
    Form->RandomizeCurrent();
    const XPatch first = Host.CurrentPatch();
    // The first result is undone before the second is drawn, so the history stays at one step and
    // a single undo leads back to the start.
    Form->Again();
    EXPECT_EQ(Host.History.UndoCount(), 1u) << "the first result was taken back";
    EXPECT_NE(Host.CurrentPatch().Data, first.Data);
    Form->UndoStep();
    EXPECT_EQ(Host.CurrentPatch().Data, before.Data);
}

TEST_F(ExploreFormTest, NudgeAndMergeWorkTowardTheChosenSlot) {
    QComboBox& target = Form->TargetChoice();
    // Entries are found by their data, which is the slot number. Positions would not do, because
    // the current slot is not in the list.
    target.setCurrentIndex(target.findData(1));
    Form->NudgeCurrent(); // 25 % toward B... A2: Release 64 -> 120
    // 64 + (120 - 64) * 25 / 100 = 78.
    EXPECT_EQ(Host.CurrentPatch().Data[5], 78);
    EXPECT_EQ(Form->ChangeLines(), QStringList{"Strings.Release: 64 -> 78"});
    target.setCurrentIndex(target.findData(2));
    Form->MergeCurrent();
    // Merge draws where a knob lands, so only the upper end is checked: 50 is half of the 100 in
    // slot 2.
    EXPECT_LE(Host.CurrentPatch().Data[16], 50);
    EXPECT_EQ(Host.History.UndoCount(), 2u);

    // The edit buffer is asked for each time it is the target; no answer, no step.
    target.setCurrentIndex(target.count() - 1);
    EXPECT_EQ(target.currentText(), QStringLiteral("Edit buffer (received)"));
    // The fake has no answer yet, so the history stays at two steps, but the call still counts as
    // a request.
    Form->NudgeCurrent();
    EXPECT_EQ(Host.History.UndoCount(), 2u);
    XPatch heard = Host.CurrentPatch();
    heard.Data[4] = 127;
    Host.EditBufferAnswer = heard;
    const int crescendo = Host.CurrentPatch().Data[4];
    Form->NudgeCurrent();
    EXPECT_EQ(Host.Requests, 2);
    // Adding 2 before the division by 4 rounds the quarter to the nearest whole number. From 64
    // the way is 63, (63 + 2) / 4 is 16, and the result would be 80.
    EXPECT_EQ(Host.CurrentPatch().Data[4], crescendo + (127 - crescendo + 2) / 4);
    EXPECT_EQ(Host.History.UndoCount(), 3u);
}

// The library's pick stays one entry, replaced by the next pick, for Nudge, Merge and the corners.
TEST_F(ExploreFormTest, APatchPickedInTheLibraryIsATargetAndAMorphCorner) {
    for (QPushButton* button : Form->findChildren<QPushButton*>()) {
        if (button->accessibleName() == QStringLiteral("Pick in library"))
            button->click();
    }
    EXPECT_EQ(Host.LibraryPicks, 1);
    XPatch picked = Host.CurrentPatch();
    picked.Name = QStringLiteral("Organ Blend");
    picked.Data[5] = 0;
    picked.Data[4] = 100;
    Form->SetLibraryTarget(picked);
    // The second pick has the same name but 32 in place of 0. With the first pick still in force,
    // the nudge below would give 48 and not 56.
    picked.Data[5] = 64 - 32;
    Form->SetLibraryTarget(picked);
    QComboBox& target = Form->TargetChoice();
    EXPECT_EQ(target.currentText(), QStringLiteral("Library: Organ Blend"));
    EXPECT_EQ(target.findText(QStringLiteral("Library: "), Qt::MatchStartsWith),
              target.currentIndex());
    // The slots other than the current one make PatchCount - 1 entries; the library pick and the
    // edit buffer add two.
    EXPECT_EQ(target.count(), PatchCount - 1 + 2);

    Form->NudgeCurrent(); // 25 % of the way from 64 to 32
    EXPECT_EQ(Host.CurrentPatch().Data[5], 56);
    EXPECT_EQ(Host.History.UndoCount(), 1u);

    // The third combo box among the children is the top right corner of the pad. The index depends
    // on the order of the window's children, so a combo box put in before it would shift it.
    QComboBox* corner = Form->findChildren<QComboBox*>().at(2);
    corner->setCurrentIndex(corner->findText(target.currentText()));
    // The right end of the top edge gives that corner the whole weight, so the kept patch equals
    // the pick byte for byte, while the name stays with the slot.
    Form->Pad().SetPoint(TMorphPad::Scale, 0);
    Form->KeepMorph();
    EXPECT_EQ(Host.CurrentPatch().Data, picked.Data);
    EXPECT_EQ(Host.CurrentPatch().Name, QStringLiteral("A1"));
}

TEST_F(ExploreFormTest, AnAuditionGoesToTheEditBufferOnlyAndTheCloseTakesItBack) {
    const XPatch current = Host.CurrentPatch();
    Form->Audition(6);
    Settle();
    const XPatch& candidate = Form->Climber().Candidates()[6];
    EXPECT_EQ(Host.EditBuffer.Data, candidate.Data);
    EXPECT_EQ(Host.CurrentPatch().Data, current.Data);
    EXPECT_EQ(Host.History.UndoCount(), 0u);
    EXPECT_TRUE(Form->CandidateButton(6).isChecked());

    // Hiding sends the current patch back, and those sends can be held back like others, hence the
    // second Settle.
    Form->hide();
    Settle();
    EXPECT_EQ(Host.EditBuffer.Data, current.Data);
}

// A knob turned in the editor between two tools has reached the edit buffer already: the next
// audition starts from it, not from what the window sent last.
TEST_F(ExploreFormTest, AnAuditionAfterAnEditorEditStartsFromTheEditedPatch) {
    const int release = Host.CurrentPatch().Data[5];
    // Slot and buffer are changed directly, without a word to the window. If it compared candidate
    // 0 with what it had sent last, it would find no difference and leave the buffer at release +
    // 16.
    Host.Bank[0].Data[5] = std::uint8_t(release + 16);
    Host.EditBuffer.Data[5] = std::uint8_t(release + 16);
    Form->Audition(0); // the climb's start: the patch as it was
    Settle();
    EXPECT_EQ(Host.EditBuffer.Data, Form->Climber().Candidates()[0].Data);
    EXPECT_EQ(Host.EditBuffer.Data[5], release);
}

TEST_F(ExploreFormTest, ClimbFromRankedPicksAndKeepMakesTheCandidateCurrent) {
    // Calls count candidates from 0, so the sixth has index 5.
    QTest::keyClick(Form.get(), Qt::Key_W); // candidate 6 by its key
    EXPECT_EQ(Form->Auditioned(), 5);
    Form->Rank(0);
    Form->Audition(9);
    Form->Rank(1);
    Form->Climb();
    EXPECT_EQ(Form->Climber().Depth(), 1);
    Form->Audition(3);
    // A copy, so the comparisons below do not depend on what keeping the candidate does to the
    // list.
    const XPatch chosen = Form->Climber().Candidates()[3];
    Form->KeepCandidate();
    Settle();
    EXPECT_EQ(Host.CurrentPatch().Data, chosen.Data);
    EXPECT_EQ(Host.CurrentPatch().Name, QStringLiteral("A1"));
    EXPECT_EQ(Host.EditBuffer.Data, chosen.Data);
    EXPECT_EQ(Host.History.UndoCount(), 1u);
    Form->Back();
    EXPECT_EQ(Form->Climber().Depth(), 0);
}

// However fast the pad moves, no row leaves twice within one period, and the buffer ends as
// the pad shows.
TEST_F(ExploreFormTest, AMorphSweepSendsEachRowAtMostOncePerPeriodAndEndsAsShown) {
    QComboBox* corner = Form->findChildren<QComboBox*>().at(2);
    ASSERT_EQ(corner->accessibleName(), QStringLiteral("Top right corner"));
    corner->setCurrentIndex(corner->findData(1));
    // No events are handled between the positions, so they come without pause and the window has
    // to hold back and merge what exceeds one send per row and period.
    for (int x = 0; x <= TMorphPad::Scale; ++x)
        Form->Pad().SetPoint(x, 0);
    Settle();
    EXPECT_EQ(Host.EditBuffer.Data[5], 120);
    EXPECT_EQ(Host.EditBuffer.Data[1], 2);
    std::map<int, qint64> lastSent;
    for (const auto& message : Host.ControlChanges) {
        // Compares neighbouring sends of the same controller only; different controllers may leave
        // close together.
        const auto last = lastSent.find(message.Number);
        if (last != lastSent.end()) {
            EXPECT_GE(message.At - last->second, qint64(IExploreHost::WallPeriodNanoseconds))
                << "controller " << message.Number;
        }
        lastSent[message.Number] = message.At;
    }
    Form->KeepMorph();
    EXPECT_EQ(Host.CurrentPatch().Data, Host.Bank[1].Data);
    // The kept morph is now the current patch itself, so the point goes back to the left edge.
    EXPECT_EQ(Form->Pad().X(), 0);
}

// On an output with cycles, a row's first change leaves at once; its next waits, however long,
// until the cycle that carried the last one has ended, and then goes with its newest value.
TEST_F(ExploreFormTest, OnAnOutputWithCyclesARowLeavesAtMostOncePerCycle) {
    Host.Cycles = true;
    QComboBox* corner = Form->findChildren<QComboBox*>().at(2);
    corner->setCurrentIndex(corner->findData(1));
    Form->Pad().SetPoint(TMorphPad::Scale / 8, 0);
    ASSERT_FALSE(Host.ControlChanges.empty()) << "the first change leaves at once";
    const std::size_t first = Host.ControlChanges.size();
    Form->Pad().SetPoint(TMorphPad::Scale / 4, 0);
    // Divided by a million, the period is in milliseconds. The wait runs the event loop for three
    // periods, long enough for a wall-clock timer to fire if one were in charge.
    QTest::qWait(3 * int(IExploreHost::WallPeriodNanoseconds / 1'000'000));
    EXPECT_EQ(Host.ControlChanges.size(), first) << "no wall-clock period lets a row go again";
    EXPECT_TRUE(Form->Waiting());

    for (int x = TMorphPad::Scale / 4; x <= TMorphPad::Scale; ++x) {
        Form->Pad().SetPoint(x, 0);
        // Several positions share a cycle, so the window has to merge them and send the newest
        // once the cycle has ended.
        if (x % 4 == 0)
            Host.EndCycle();
        QApplication::processEvents();
    }
    // Ten rounds at most, so a window that never finishes fails the check below and does not hang
    // the test.
    for (int cycle = 0; cycle < 10 && Form->Waiting(); ++cycle) {
        Host.EndCycle();
        QTest::qWait(5);
    }
    EXPECT_FALSE(Form->Waiting());
    EXPECT_EQ(Host.EditBuffer.Data[5], 120);
    EXPECT_EQ(Host.EditBuffer.Data[1], 2);
    // A pair of controller and cycle enters the set once, so a second send of the row in the same
    // cycle is refused and fails.
    std::set<std::pair<int, int>> sentInCycle;
    for (const auto& message : Host.ControlChanges)
        EXPECT_TRUE(sentInCycle.insert({message.Number, message.Cycle}).second)
            << "controller " << message.Number << " twice in cycle " << message.Cycle;
}

// An output that keeps only a controller's newest value while it waits sends each row once per
// cycle by itself: the window hands it every change at once. A dump still waits for what went
// before it to leave, and the rows wait for the dump.
TEST_F(ExploreFormTest, AnOutputThatKeepsTheNewestValueIsGivenEveryChangeAtOnce) {
    Host.Cycles = true;
    Host.KeepsLatest = true;
    constexpr int SplitKeyByte = 9;
    // Controller 0 means that the row has no control change, so a new value of it has to go in a
    // dump.
    ASSERT_EQ(SendingController(SplitKeyByte), 0);
    QComboBox* corner = Form->findChildren<QComboBox*>().at(2);
    corner->setCurrentIndex(corner->findData(1));
    int x = 1;
    for (; x <= TMorphPad::Scale / 4; ++x) {
        Form->Pad().SetPoint(x, 0);
        EXPECT_FALSE(Form->Waiting()) << x;
    }
    // The corners stand in the order top left, top right, bottom left, bottom right, and only the
    // second differs from the current slot. The loop leaves x one past the last position shown,
    // hence x - 1 below.
    const std::array<XPatch, 4> corners{Host.Bank[0], Host.Bank[1], Host.Bank[0], Host.Bank[0]};
    EXPECT_EQ(Host.EditBuffer.Data,
              Morph(corners, PadWeights(x - 1, 0, TMorphPad::Scale), Form->Locks()).Data)
        << "no cycle has ended, and the edit buffer holds what the window shows";

    // From here the corner differs in SplitKey too, by one, so somewhere on the way to the right
    // the morph needs a dump. Carried is still 0 because no cycle has ended, so the earlier
    // control changes have not left and the dump cannot go.
    Host.Bank[1].Data[SplitKeyByte] = std::uint8_t(Host.Bank[0].Data[SplitKeyByte] + 1);
    for (; x <= TMorphPad::Scale; ++x)
        Form->Pad().SetPoint(x, 0);
    EXPECT_EQ(Host.Dumps, 0) << "the dump waits for the control changes before it";
    EXPECT_TRUE(Form->Waiting());
    for (int cycle = 0; cycle < 10 && Form->Waiting(); ++cycle) {
        Host.EndCycle();
        QTest::qWait(5);
    }
    // However many positions passed while the dump was held back, a single dump leaves.
    EXPECT_EQ(Host.Dumps, 1);
    EXPECT_EQ(Host.EditBuffer.Data, Host.Bank[1].Data);
}

TEST_F(ExploreFormTest, LocksAreKeptForTheUserAndEveryControlIsNamedAndReachable) {
    Form->SetLocked(1, true);
    Form->SetLocked(2, true);
    Form->SetLocked(3, true);
    // A second window on the same host finds the locks in the registry. The keys come in the order
    // of the parameter table, which puts byte 3 before bytes 1 and 2.
    TExploreForm second(nullptr, Host, 1);
    EXPECT_EQ(LockedKeys(second.Locks()),
              (QStringList{"Strings.EnsembleOn", "Strings.Octave", "Strings.Ensemble"}));

    std::set<QWidget*> focusable;
    for (QWidget* child : Form->findChildren<QWidget*>()) {
        // A number box's own line is read out under the box's name.
        if (!(child->focusPolicy() & Qt::TabFocus) || !child->isVisibleTo(Form.get()) ||
            qobject_cast<QAbstractSpinBox*>(child->parentWidget()))
            continue;
        focusable.insert(child);
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(child);
        ASSERT_NE(access, nullptr);
        EXPECT_FALSE(access->text(QAccessible::Name).isEmpty()) << child->metaObject()->className();
    }
    // Guards against a filter that lets next to nothing through, with which the checks in the loop
    // would pass without having looked at much.
    EXPECT_GE(focusable.size(), 30u);

    // Tab reaches every one of them.
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    Form->LockList().setFocus();
    std::set<QWidget*> reached;
    // Twice as many presses as widgets leave room to go round and return to the start. The sets
    // must be equal, so a stop at a widget that the filter left out fails too.
    for (int press = 0; press < 2 * int(focusable.size()); ++press) {
        reached.insert(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(reached, focusable);

    Form->Pad().setFocus();
    QTest::keyClick(&Form->Pad(), Qt::Key_Right);
    // An arrow key moves the point by 1, with Shift by 16, and y grows downward.
    QTest::keyClick(&Form->Pad(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(Form->Pad().X(), 1);
    EXPECT_EQ(Form->Pad().Y(), 16);
}

TEST_F(ExploreFormTest, AnotherSlotStartsTheToolsAfreshFromIt) {
    Form->Audition(2);
    // The host stands on the new slot before the window is told, so the window finds the right
    // patch when it asks. The buffer is set as if the slot had been sent already, so a late send
    // of the audition would show.
    Host.Current = 4;
    Host.EditBuffer = Host.Bank[4];
    Form->CurrentSlotChanged();
    Settle();
    EXPECT_EQ(Host.EditBuffer.Data, Host.Bank[4].Data) << "no audition outlives the slot";
    EXPECT_EQ(Form->Climber().Candidates()[0].Data, Host.Bank[4].Data);
    // -1 means that no candidate is being auditioned.
    EXPECT_EQ(Form->Auditioned(), -1);
}
