#include "EditorAndEmulator.h"
#include "TestBanks.h"
#include "explore/core/ExploreOperators.h"
#include "explore/core/RowChanges.h"
#include "explore/core/XEditBufferMirror.h"
#include "explore/core/XHillClimber.h"
#include "support/JackServer.h"
#include "util/XRegistry.h"

#include <QThread>
#include <gtest/gtest.h>
#include <set>

namespace {

using namespace std::chrono_literals;

const auto* const Server = ::testing::AddGlobalTestEnvironment(new JackServerEnvironment);

// The window's seed, and the rows it finds locked: SplitKey, the one row that would go in a dump.
constexpr std::uint64_t Seed = 7;
constexpr int DefaultStrength = 25;

XRowLocks SplitKeyLocked() {
    XRowLocks locks;
    locks.set(9);
    return locks;
}

// The real editor and the real emulator on the test's servers, the Explore window worked with
// its keys.
class ExploreEndToEnd : public EditorAndEmulator {
protected:
    void SetUp() override {
        EditorAndEmulator::SetUp();
        XRegistry registry;
        registry.OpenKey(QStringLiteral("\\Software\\Quillvane\\Corvanel"));
        registry.WriteGroupString("Explore", "Locks", "Solo.SplitKey");
        Bank = VariedBank(3);
        WriteBank(Path("editor.cvb"), Bank);
    }

    void StartBoth() {
        EditorAndEmulator::StartBoth({},
                                     {{QStringLiteral("CORVANEL_SEED"), QString::number(Seed)}});
    }

    // True once the emulator's edit buffer holds Patch's bytes, within a few seconds.
    bool EditBufferBecomes(const XPatch& patch) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline) {
            if (Emulator.Show("edit") == EmulatorProcess::Values(patch))
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    TestBank Bank;
};

} // namespace

TEST_F(ExploreEndToEnd, MutateSendsOnlyTheChangedRowsUndoAndTheCloseLeaveTheBufferAsShown) {
    StartBoth();
    Editor.Key(Editor.Window(), QStringLiteral("ctrl+e"));
    const QString explore = Editor.WaitForWindow(QStringLiteral("^Explore$"), 10s);
    ASSERT_FALSE(explore.isEmpty());

    // The window draws as this does from the same seed.
    const XPatch start = Bank[0];
    XExploreRandom random(Seed);
    const XPatch mutated = Mutate(start, SplitKeyLocked(), DefaultStrength, random);
    std::multiset<int> expected;
    for (const XRowChange& change : ChangedRows(start, mutated))
        expected.insert(SendingController(change.Row->Byte));
    ASSERT_FALSE(expected.empty());

    const qsizetype beforeMutate = Emulator.Mark();
    Editor.Key(explore, QStringLiteral("ctrl+m"));
    ASSERT_TRUE(EditBufferBecomes(mutated));
    // The show that proved the buffer came after every message of the mutation.
    std::multiset<int> sent;
    const QStringList lines = Emulator.Lines();
    for (qsizetype line = beforeMutate; line < lines.size(); ++line) {
        if (lines[line].startsWith(QLatin1String("CC ")))
            sent.insert(lines[line].section(QLatin1Char(' '), 1, 1).toInt());
        EXPECT_FALSE(lines[line].startsWith(QLatin1String("dump stored")))
            << lines[line].toStdString();
    }
    EXPECT_EQ(sent, expected) << "one CC line for each changed row, nothing else";

    Editor.Key(explore, QStringLiteral("ctrl+z"));
    EXPECT_TRUE(EditBufferBecomes(start)) << "Ctrl+Z puts the edit buffer back";

    XHillClimber climber(Seed ^ 0x5DEECE66DULL);
    climber.Start(start, SplitKeyLocked());
    Editor.Key(explore, QStringLiteral("2"));
    EXPECT_TRUE(EditBufferBecomes(climber.Candidates()[1])) << "the audition is heard";

    Editor.Key(explore, QStringLiteral("Escape"));
    EXPECT_TRUE(Editor.WaitUntilGone(QStringLiteral("^Explore$"), 10s));
    EXPECT_TRUE(EditBufferBecomes(start)) << "the close puts the current patch back";
}
