#include "EditorAndEmulator.h"
#include "TestBanks.h"
#include "library/XLibraryDatabase.h"
#include "library/XLibraryScan.h"
#include "support/JackServer.h"

#include <QDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

const auto* const Server = ::testing::AddGlobalTestEnvironment(new JackServerEnvironment);

constexpr int ReceiveBankRow = 2;
constexpr int SendBankRow = 3;
// The programs' own message boxes carry the program's name.
const QString MessageBox = QStringLiteral("^Corvanel$");

// The real editor against the real emulator, with a library index of the test's own that knows
// factory.cvb: Strings Hall, Organ Blend and three patches named "Pick ...".
class LibraryBanksEndToEnd : public EditorAndEmulator {
protected:
    void SetUp() override {
        EditorAndEmulator::SetUp();
        Factory = VariedBank(100);
        const QStringList names{"Strings Hall", "Organ Blend", "Pick One", "Pick Two",
                                "Pick Three"};
        for (int slot = 0; slot < names.size(); ++slot)
            Factory[std::size_t(slot)].Name = names[slot];
        QDir().mkpath(Path("banks"));
        WriteBank(Path("banks/factory.cvb"), Factory);
        QDir().mkpath(Path("data/Corvanel"));
        XLibraryDatabase index(IndexPath());
        index.AddFolder(Path("banks"));
        ScanLibrary(index, index.Folders());

        // The emulator's C4 is Organ Blend; the editor's gets Strings Hall from the library.
        WriteBank(Path("editor.cvb"), VariedBank(1));
        EmulatorBank = VariedBank(2);
        EmulatorBank[11].Data = Factory[1].Data;
        WriteBank(Path("emulator.cvb"), EmulatorBank);
    }

    QString IndexPath() const { return Path("data/Corvanel/library.sqlite"); }

    void StartBoth() {
        EditorAndEmulator::StartBoth({QStringLiteral("--bank"), Path("emulator.cvb"),
                                      QStringLiteral("--save"), Path("memories.cvb")},
                                     {{QStringLiteral("XDG_DATA_HOME"), Path("data")}});
    }

    // True once Wanted holds, within a generous deadline.
    static bool Eventually(const std::function<bool()>& wanted) {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!wanted()) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            QThread::msleep(100);
        }
        return true;
    }

    std::optional<XSynthesizerMemory> Recorded(int slot) {
        return XLibraryDatabase(IndexPath())
            .Memories({EmulatorProcess::InputPort, 0})[std::size_t(slot)];
    }

    TestBank Factory;
    TestBank EmulatorBank;
};

} // namespace

TEST_F(LibraryBanksEndToEnd, AReceivedSoundTakesItsNameAndABankFromTheLibraryIsSent) {
    StartBoth();

    // Strings Hall goes from the library's list into C4 by the slot's name typed on the list,
    // and is heard.
    Editor.Key(Editor.Window(), QStringLiteral("ctrl+l"));
    const QString library = Editor.WaitForWindow(QStringLiteral("^Corvanel Library$"), 20s);
    ASSERT_FALSE(library.isEmpty());
    Editor.Place(library, QRect(0, 440, 700, 320));
    Editor.Type(library, QStringLiteral("Strings Hall"));
    QThread::msleep(1500);
    const qsizetype beforeCopy = Emulator.Mark();
    Editor.ClickOnScreen(QPoint(60, 440 + 72)); // the first row of the list
    Editor.Key(library, QStringLiteral("c"));
    Editor.Key(library, QStringLiteral("4"));
    const auto copied = Emulator.WaitForLine("program C4 loaded into Edit Buffer", beforeCopy, 20s);
    ASSERT_TRUE(copied);
    ASSERT_TRUE(Emulator.WaitForLine("dump stored in Edit Buffer", *copied, 10s));
    EXPECT_EQ(Emulator.Show("edit"), EmulatorProcess::Values(Factory[0]));

    // Receive Bank, the copy not saved: C4 came back as Organ Blend, which the editor says and
    // saves under that name.
    const qsizetype beforeReceive = Emulator.Mark();
    QString prompt;
    for (int attempt = 0; attempt < 10 && prompt.isEmpty(); ++attempt) {
        Editor.Click(EditorProcess::ActionCentre(ReceiveBankRow));
        prompt = Editor.WaitForWindow(MessageBox, 3s);
    }
    ASSERT_FALSE(prompt.isEmpty()) << "the modified bank is offered for saving";
    Editor.Key(prompt, QStringLiteral("n"));
    ASSERT_TRUE(Emulator.WaitForLine("request for C4 answered", beforeReceive, 60s));
    const QString said = Editor.WaitForWindow(MessageBox, 30s);
    ASSERT_FALSE(said.isEmpty()) << "the new name is said";
    Editor.Key(said, QStringLiteral("Return"));
    ASSERT_TRUE(Editor.WaitUntilGone(MessageBox, 10s));
    Editor.Key(Editor.Window(), QStringLiteral("ctrl+s"));
    EXPECT_TRUE(Eventually([&] { return ReadBank(Path("editor.cvb"))[11].Name == "Organ Blend"; }));

    // What the synthesizer holds is kept for it: its C4 is the library's Organ Blend.
    ASSERT_TRUE(Eventually([&] {
        const auto memory = Recorded(11);
        return memory && memory->Data == Factory[1].Data;
    }));
    const auto known = XLibraryDatabase(IndexPath()).KnownSound(Recorded(11)->Data);
    ASSERT_TRUE(known);
    EXPECT_EQ(known->Name, "Organ Blend");
    EXPECT_EQ(QFileInfo(known->File).fileName(), "factory.cvb");

    // New Bank from Selection with nothing chosen takes what the search found, in the list's
    // order (by name), and Send Bank puts it into the emulator's memories.
    Editor.ClickOnScreen(QPoint(100, 440 + 22)); // the search field
    Editor.Key(library, QStringLiteral("ctrl+a"));
    Editor.Type(library, QStringLiteral("Pick"));
    QThread::msleep(1500);
    Editor.Key(library, QStringLiteral("ctrl+shift+n"));
    const auto sent = ClickUntil(EditorProcess::ActionCentre(SendBankRow), "dump stored in C4");
    ASSERT_TRUE(sent);
    ASSERT_TRUE(Emulator.WaitForLine("program C4 loaded into Edit Buffer", *sent, 10s));
    Editor.Stop();
    ASSERT_TRUE(Emulator.Finish());

    TestBank expected;
    for (int slot = 0; slot < PatchCount; ++slot)
        ResetPatch(expected[std::size_t(slot)], slot);
    expected[0] = Factory[2]; // Pick One
    expected[1] = Factory[4]; // Pick Three
    expected[2] = Factory[3]; // Pick Two
    for (int slot = 0; slot < PatchCount; ++slot)
        expected[std::size_t(slot)].Name = EmulatorBank[std::size_t(slot)].Name;
    WriteBank(Path("expected.cvb"), expected);
    ProgramProcess diff(QStringLiteral("tools/corvanel-tool"));
    diff.Start({QStringLiteral("diff"), Path("memories.cvb"), Path("expected.cvb")});
    EXPECT_EQ(diff.WaitForExit(20s), 0) << diff.Lines().join('\n').toStdString();
}
