#include "VirtualDisplay.h"
#include "model/SoundDump.h"
#include "model/XSynthesizer.h"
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
QPoint SlotCentre(int slot) {
    return {1 + 52 * slot + 25, 2 + 8};
}

QString RunTool(const QString& program, const QStringList& arguments, const QString& display) {
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(environment);
    tool.start(program, arguments);
    if (!tool.waitForFinished(30000) || tool.exitCode() != 0)
        throw std::runtime_error(program.toStdString() +
                                 " failed: " + tool.readAllStandardError().toStdString());
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

// The real program on its own X server, its devices stored as the peer's two ports.
class EditorEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        XRegistry registry;
        registry.OpenKey(QStringLiteral("\\Software\\Quillvane\\Corvanel"));
        registry.WriteGroupString("MIDI", "Input", QString::fromStdString(Peer.OutputName()));
        registry.WriteGroupString("MIDI", "Output", QString::fromStdString(Peer.InputName()));

        Bank.PatchFile = Folder.filePath("bank.cvb");
        Bank.Patches[5].Registration = 33;
        Bank.SaveBank();

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), Display.Name());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        Editor.setProcessEnvironment(environment);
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

    void ClickSlot(int slot) {
        const QPoint at = SlotCentre(slot);
        RunTool("xdotool",
                {"mousemove", "--window", Window(), QString::number(at.x()),
                 QString::number(at.y()), "click", "1"},
                Display.Name());
    }

    // Clicks the slot until the program change and the dump Expected follow a click, within a
    // deadline. A click that comes before the window takes input, or before an incoming change
    // has been applied, is simply repeated.
    bool ClickUntilDumped(int slot, const Message& expected) {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < deadline) {
            const std::size_t before = Peer.Received().size();
            ClickSlot(slot);
            if (!Peer.WaitForMessages(before + 2, 3s))
                continue;
            const std::vector<Message> all = Peer.Received();
            const Message programChange{0xC0, std::uint8_t(slot)};
            if (all[all.size() - 2] == programChange && all.back() == expected)
                return true;
        }
        return false;
    }

    Message Dump(int slot) const { return BuildDump(Bank.Patches[slot], EditBufferNumber, 0); }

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
