/*
 * Drives the editor together with its explore window and checks that a synthesizer listening to
 * the sent messages ends up holding what the editor shows. The buffer checks share one order:
 * drain the messages sent so far, start a model from the current patch, act, flush or wait, then
 * feed the new messages to the model. A drain left out would hand the model messages older than
 * its starting patch.
 */
#include "editor/EditorTestRig.h"
#include "explore/TExploreForm.h"
#include "explore/core/RowChanges.h"
#include "explore/core/XEditBufferMirror.h"

#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QSpinBox>
#include <QTest>

namespace {

// The synthesizer's edit buffer as the messages sent to it leave it.
class EditBufferModel {
public:
    explicit EditBufferModel(const XPatch& start) : Held(start) {}

    // A control change of three bytes sets each patch byte that sends on its controller number,
    // and a 32-byte message with the edit buffer's number replaces the whole patch. Other messages
    // have no effect. Later messages win over earlier ones, so they must come in the order they
    // were sent.
    void Apply(const Messages& messages) {
        for (const Bytes& message : messages) {
            if (message.size() == 3 && message[0] == 0xB0) {
                for (int byte = 0; byte < PatchByteCount; ++byte) {
                    if (SendingController(byte) == message[1])
                        Held.Data[std::size_t(byte)] = message[2];
                }
            } else if (message.size() == 32 && message[5] == EditBufferNumber) {
                // The 17 patch bytes follow a head of six, so they lie at 6 up to, but not
                // including, 23.
                std::copy(message.begin() + 6, message.begin() + 23, Held.Data.begin());
            }
        }
    }

    XPatch Held;
};

class EditorExploreTest : public EditorRig {
protected:
    TExploreForm& OpenExplore() {
        // The fixed seed is in the environment only around the key press that opens the window, so
        // nothing later in the process sees it.
        qputenv("CORVANEL_SEED", "99");
        Form->show();
        Form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(Form.get()));
        QTest::keyClick(Form.get(), Qt::Key_E, Qt::ControlModifier);
        qunsetenv("CORVANEL_SEED");
        auto* explore = Form->findChild<TExploreForm*>();
        EXPECT_NE(explore, nullptr);
        EXPECT_TRUE(explore->isVisible());
        return *explore;
    }
};

} // namespace

TEST_F(EditorExploreTest, MutateSendsOneControlChangePerChangedRowAndUndoPutsTheBufferBack) {
    StartConnected();
    TExploreForm& explore = OpenExplore();
    // Drops what connecting and opening sent, so that the comparison below sees the mutation
    // alone.
    SentSinceLast();
    explore.SetLocked(9, true); // SplitKey would go in a dump
    const XPatch before = Form->CurrentPatch();
    EditBufferModel buffer(before);
    explore.StrengthField().setValue(70);
    explore.MutateCurrent();
    explore.FlushNow();
    const XPatch after = Form->CurrentPatch();
    // Filled in the order of ChangedRows and compared element by element, so the order of sending
    // counts as well as the content.
    Messages expected;
    for (const XRowChange& change : ChangedRows(before, after))
        expected.push_back({0xB0, std::uint8_t(SendingController(change.Row->Byte)), change.After});
    ASSERT_FALSE(expected.empty());
    const Messages sent = SentSinceLast();
    EXPECT_EQ(sent, expected);
    buffer.Apply(sent);
    EXPECT_EQ(buffer.Held.Data, after.Data);
    EXPECT_TRUE(Form->Modified());
    EXPECT_EQ(Form->Edits().Steps().UndoCount(), 1u);
    EXPECT_EQ(int(Row<XParamSlider>("Release").Value), after.Release()) << "the rows follow";

    explore.UndoStep();
    EXPECT_EQ(Form->CurrentPatch().Data, before.Data);
    buffer.Apply(SentSinceLast());
    EXPECT_EQ(buffer.Held.Data, before.Data);
}

TEST_F(EditorExploreTest, AnAuditionAndTheCloseLeaveTheBufferAsTheEditorShows) {
    StartConnected();
    TExploreForm& explore = OpenExplore();
    SentSinceLast();
    EditBufferModel buffer(Form->CurrentPatch());
    explore.Audition(7);
    explore.FlushNow();
    buffer.Apply(SentSinceLast());
    EXPECT_EQ(buffer.Held.Data, explore.Climber().Candidates()[7].Data);
    explore.close();
    // The way back keeps the bound of one send per row and period.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !explore.Waiting(); }, 10000));
    buffer.Apply(SentSinceLast());
    EXPECT_EQ(buffer.Held.Data, Form->CurrentPatch().Data);

    explore.show();
    explore.Audition(3);
    explore.FlushNow();
    // The click comes while the buffer holds candidate 3, so the new slot has to replace an
    // audition and not the patch of the slot left behind.
    Slot(5).Click();
    buffer.Apply(SentSinceLast());
    EXPECT_EQ(buffer.Held.Data, Form->Synthesizer().Patches[5].Data) << "another slot";
    // Candidate 0 is the climb's start, so another slot must renew it.
    EXPECT_EQ(explore.Climber().Candidates()[0].Data, Form->Synthesizer().Patches[5].Data);
}

TEST_F(EditorExploreTest, TheStripMenuOpensExplore) {
    StartConnected();
    QMenu menu;
    Form->AddStripCommands(menu);
    QAction* entry = nullptr;
    for (QAction* action : menu.actions()) {
        if (action->text() == QStringLiteral("Explore..."))
            entry = action;
    }
    ASSERT_NE(entry, nullptr);
    // Triggering the entry runs its command without the menu being shown.
    entry->trigger();
    auto* explore = Form->findChild<TExploreForm*>();
    ASSERT_NE(explore, nullptr);
    EXPECT_TRUE(explore->isVisible());
}
