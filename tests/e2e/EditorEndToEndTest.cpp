#include "VirtualDisplay.h"
#include "editor/model/SoundDump.h"
#include "editor/model/XSynthesizer.h"
#include "midi/MidiPeer.h"
#include "support/JackServer.h"
#include "util/XRegistry.h"

#include <QPoint>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Message = MidiPeer::Message;

const auto* const Server = ::testing::AddGlobalTestEnvironment(new JackServerEnvironment);

const QString EditorProgram = QStringLiteral(CORVANEL_BINARY_DIR "/src/app/corvanel");
const QString WindowTitle = QStringLiteral("Corvanel Editor by Quillvane");

// Slot buttons are 50 pixels wide with 2 between them, from left 1 and top 2 of the window.
QPoint SlotCentre(int Slot) {
    return {1 + 52 * Slot + 25, 2 + 8};
}

QString RunTool(const QString& Program, const QStringList& Arguments, const QString& Display) {
    QProcess Tool;
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(QStringLiteral("DISPLAY"), Display);
    Tool.setProcessEnvironment(Environment);
    Tool.start(Program, Arguments);
    if (!Tool.waitForFinished(30000) || Tool.exitCode() != 0)
        throw std::runtime_error(Program.toStdString() +
                                 " failed: " + Tool.readAllStandardError().toStdString());
    return QString::fromUtf8(Tool.readAllStandardOutput()).trimmed();
}

// The real program on its own X server, its devices stored as the peer's two ports.
class EditorEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        XRegistry Registry;
        Registry.OpenKey(QStringLiteral("\\Software\\Quillvane\\Corvanel"));
        Registry.WriteGroupString("MIDI", "Input", QString::fromStdString(Peer.OutputName()));
        Registry.WriteGroupString("MIDI", "Output", QString::fromStdString(Peer.InputName()));

        Bank.PatchFile = Folder.filePath("bank.cvb");
        Bank.Patches[5].Registration = 33;
        Bank.SaveBank();

        QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
        Environment.insert(QStringLiteral("DISPLAY"), Display.Name());
        Environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        Editor.setProcessEnvironment(Environment);
        Editor.setProcessChannelMode(QProcess::ForwardedChannels);
        Editor.start(EditorProgram, {Bank.PatchFile});
        ASSERT_TRUE(Editor.waitForStarted(10000));
    }

    void TearDown() override {
        Editor.terminate();
        if (!Editor.waitForFinished(10000))
            Editor.kill();
        Editor.waitForFinished(5000);
    }

    // The window once it is mapped; xdotool waits for it.
    QString Window() {
        if (WindowId.isEmpty())
            WindowId =
                RunTool("xdotool", {"search", "--sync", "--onlyvisible", "--name", WindowTitle},
                        Display.Name())
                    .section('\n', 0, 0);
        return WindowId;
    }

    void ClickSlot(int Slot) {
        const QPoint At = SlotCentre(Slot);
        RunTool("xdotool",
                {"mousemove", "--window", Window(), QString::number(At.x()),
                 QString::number(At.y()), "click", "1"},
                Display.Name());
    }

    // Clicks the slot until the program change and the dump Expected follow a click, within a
    // deadline. A click that comes before the window takes input, or before an incoming change
    // has been applied, is simply repeated.
    bool ClickUntilDumped(int Slot, const Message& Expected) {
        const auto Deadline = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < Deadline) {
            const std::size_t Before = Peer.Received().size();
            ClickSlot(Slot);
            if (!Peer.WaitForMessages(Before + 2, 3s))
                continue;
            const std::vector<Message> All = Peer.Received();
            const Message ProgramChange{0xC0, std::uint8_t(Slot)};
            if (All[All.size() - 2] == ProgramChange && All.back() == Expected)
                return true;
        }
        return false;
    }

    Message Dump(int Slot) const { return BuildDump(Bank.Patches[Slot], EditBufferNumber, 0); }

    QTemporaryDir Folder;
    MidiPeer Peer{"EditorPeer"};
    VirtualDisplay Display;
    XSynthesizer Bank;
    QProcess Editor;
    QString WindowId;
};

TEST_F(EditorEndToEnd, SlotClicksAndLiveEditsReachThePeer) {
    ASSERT_TRUE(Peer.WaitForMessages(2, 30s));
    EXPECT_EQ(Peer.Received(), (std::vector<Message>{{0xC0, 0x00}, Dump(0)}));

    ASSERT_TRUE(ClickUntilDumped(5, Dump(5)));

    Peer.Send({0xB0, 70, 100});
    Bank.Patches[5].Registration = 100;
    EXPECT_TRUE(ClickUntilDumped(5, Dump(5)));
    EXPECT_EQ(Editor.state(), QProcess::Running);
}

} // namespace
