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

    // The search, the drag and Send Patch are tried again until the dump arrives: the window
    // system may hand over input that Qt still drops while it ends the dialog's modality, and
    // each step gives the same result when repeated.
    const QPoint searchField(100, 440 + 22);
    const QPoint firstRow(60, 440 + 72);
    const QPoint slotB1 = Editor.Origin() + EditorProcess::SlotCentre(4);
    const std::size_t before = Peer.Received().size();
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    const Message dump = BuildDump(Cello, 4, 0);
    bool sent = false;
    while (!sent && std::chrono::steady_clock::now() < deadline) {
        Editor.ClickOnScreen(searchField);
        Editor.Key(library, QStringLiteral("ctrl+a"));
        Editor.Type(library, QStringLiteral("cello"));
        QThread::msleep(1500);
        Editor.DragOnScreen(
            firstRow, {firstRow + QPoint(0, 20), QPoint(200, 300), slotB1 + QPoint(0, 4), slotB1});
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
