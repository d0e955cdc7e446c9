#include "EditorProcess.h"
#include "StoredDevices.h"
#include "VirtualDisplay.h"
#include "model/BankFormat.h"
#include "model/SoundDump.h"
#include "model/XSynthesizer.h"
#include "support/JackServer.h"
#include "support/SynthPeer.h"

#include <QDir>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Message = SynthPeer::Message;

const auto* const Server = ::testing::AddGlobalTestEnvironment(new JackServerEnvironment);

// The library window of the real program: a folder added through its dialog, a name typed, the
// patch dragged onto a slot button of the editor window, and the patch sent to the peer.
class LibraryEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        StoreDevices(Peer.OutputName(), Peer.InputName());

        QDir().mkpath(Folder.filePath("banks"));
        XSynthesizer library;
        library.Patches[6].Name = "Solo Cello";
        library.Patches[6].Registration() = 91;
        library.Patches[6].Reverb() = 17;
        WriteBank(library, Folder.filePath("banks/orchestra.cvb"));
        Cello = library.Patches[6];

        XSynthesizer bank;
        bank.PatchFile = Folder.filePath("bank.cvb");
        bank.SaveBank();
        Editor.Start({bank.PatchFile},
                     {{QStringLiteral("XDG_DATA_HOME"), Folder.filePath("data")}});
    }

    QTemporaryDir Folder;
    XPatch Cello;
    SynthPeer Peer{"LibraryPeer"};
    VirtualDisplay Display;
    EditorProcess Editor{Display};
};

TEST_F(LibraryEndToEnd, AFoundPatchDraggedOntoASlotIsSentWithItsBytes) {
    Editor.Key(Editor.Window(), QStringLiteral("ctrl+l"));
    const QString library = Editor.WaitForWindow(QStringLiteral("^Corvanel Library$"), 20s);
    ASSERT_FALSE(library.isEmpty());
    Editor.Place(library, QRect(0, 440, 700, 320));

    // The search field has the keyboard; Tab reaches "Add Folder...".
    Editor.Key(library, QStringLiteral("Tab"));
    Editor.Key(library, QStringLiteral("space"));
    const QString dialog = Editor.WaitForWindow(QStringLiteral("^Add Folder to Library$"), 20s);
    ASSERT_FALSE(dialog.isEmpty());
    Editor.Key(dialog, QStringLiteral("ctrl+a"));
    Editor.Type(dialog, Folder.filePath("banks"));
    Editor.Key(dialog, QStringLiteral("Return"));
    ASSERT_TRUE(Editor.WaitUntilGone(QStringLiteral("^Add Folder to Library$"), 20s));

    // Where the keyboard is once the dialog has gone depends on how fast the library window
    // gets it back, so the search field is clicked.
    Editor.ClickOnScreen(QPoint(100, 440 + 22));
    Editor.Type(library, QStringLiteral("cello"));
    QThread::msleep(1500);

    // The first row of the list, dragged onto slot B1 of the editor window.
    const QPoint origin = Editor.Origin();
    const QPoint slotB1 = origin + EditorProcess::SlotCentre(4);
    const QPoint row(60, 440 + 72);
    Editor.DragOnScreen(row,
                        {row + QPoint(0, 20), QPoint(200, 300), slotB1 + QPoint(0, 4), slotB1});

    const std::size_t before = Peer.Received().size();
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    const Message dump = BuildDump(Cello, 4, 0);
    bool sent = false;
    while (!sent && std::chrono::steady_clock::now() < deadline) {
        Editor.Click(EditorProcess::ActionCentre(5));
        sent = Peer.WaitFor(
            [&](const std::vector<Message>& all) {
                return std::find(all.begin() + std::ptrdiff_t(before), all.end(), dump) !=
                       all.end();
            },
            3s);
    }
    EXPECT_TRUE(sent) << "Send Patch carries the dragged patch into B1";
}

} // namespace
