#include "SynthPeer.h"
#include "VirtualDisplay.h"
#include "editor/model/SoundDump.h"
#include "editor/model/XSynthesizer.h"
#include "support/JackServer.h"
#include "util/XRegistry.h"

#include <QPoint>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Message = SynthPeer::Message;
using PatchBytes = std::array<std::uint8_t, PatchByteCount>;

const auto* const Server = ::testing::AddGlobalTestEnvironment(new JackServerEnvironment);

const QString EditorProgram = QStringLiteral(CORVANEL_BINARY_DIR "/src/app/corvanel");
const QString WindowTitle = QStringLiteral("Corvanel Editor by Quillvane");

// The action buttons stand in the fourth column under the bank title: left 4 + 3 x (151 + 4),
// the first at top 22 of the rows below the 19-pixel slot strip, each 16 high with 2 between.
QPoint ActionCentre(int Row) {
    return {469 + 75, 19 + 22 + 18 * Row + 8};
}
constexpr int ReceiveBankRow = 2;
constexpr int SendBankRow = 3;
constexpr int ReceivePatchRow = 4;
constexpr int SendPatchRow = 5;

XPatch Numbered(int Index, int Base) {
    XPatch Patch;
    ResetPatch(Patch, Index);
    for (int Byte = 0; Byte < PatchByteCount; ++Byte)
        Patch.Bytes()[Byte] = std::uint8_t((Base + Index * 9 + Byte) & 0x7F);
    return Patch;
}

PatchBytes BytesOf(const XPatch& Patch) {
    PatchBytes Bytes{};
    std::copy_n(Patch.Bytes(), PatchByteCount, Bytes.begin());
    return Bytes;
}

bool Contains(const std::vector<Message>& All, std::size_t From, const Message& Wanted) {
    return std::find(All.begin() + std::ptrdiff_t(std::min(From, All.size())), All.end(), Wanted) !=
           All.end();
}

// The real program on its own X server, its devices stored as the synthesizer peer's ports.
class TransfersEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        XRegistry Registry;
        Registry.OpenKey(QStringLiteral("\\Software\\Quillvane\\Corvanel"));
        Registry.WriteGroupString("MIDI", "Input", QString::fromStdString(Peer.OutputName()));
        Registry.WriteGroupString("MIDI", "Output", QString::fromStdString(Peer.InputName()));
        Registry.WriteGroupInteger("MIDI", "SysExDelay", 20);
        XSynthesizer Bank;
        Bank.PatchFile = Folder.filePath("bank.cvb");
        Bank.SaveBank();

        QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
        Environment.insert("DISPLAY", Display.Name());
        Environment.insert("QT_QPA_PLATFORM", "xcb");
        Editor.setProcessEnvironment(Environment);
        Editor.setProcessChannelMode(QProcess::ForwardedChannels);
        Editor.start(EditorProgram, {Bank.PatchFile});
        ASSERT_TRUE(Editor.waitForStarted(10000));
        // Start-up ends with the program change to A1 and its dump.
        ASSERT_TRUE(Peer.WaitFor([](const auto& All) { return All.size() >= 2; }, 30s));
        Window = Tool({"search", "--sync", "--onlyvisible", "--name", WindowTitle});
    }

    void TearDown() override {
        Editor.terminate();
        if (!Editor.waitForFinished(10000))
            Editor.kill();
        Editor.waitForFinished(5000);
    }

    QString Tool(const QStringList& Arguments) {
        QProcess Run;
        QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
        Environment.insert("DISPLAY", Display.Name());
        Run.setProcessEnvironment(Environment);
        Run.start("xdotool", Arguments);
        if (!Run.waitForFinished(30000) || Run.exitCode() != 0)
            throw std::runtime_error("xdotool failed: " + Run.readAllStandardError().toStdString());
        return QString::fromUtf8(Run.readAllStandardOutput()).trimmed().section('\n', 0, 0);
    }

    // Clicks the button until First reaches the peer, since a click before the window takes
    // input is lost, then waits until Last has arrived after it.
    bool Run(int Row, const Message& First, const Message& Last) {
        const std::size_t Before = Peer.Received().size();
        const QPoint At = ActionCentre(Row);
        for (int Attempt = 0; Attempt < 10; ++Attempt) {
            Tool({"mousemove", "--window", Window, QString::number(At.x()), QString::number(At.y()),
                  "click", "1"});
            if (Peer.WaitFor([&](const auto& All) { return Contains(All, Before, First); }, 3s))
                break;
        }
        return Peer.WaitFor([&](const auto& All) { return Contains(All, Before, Last); }, 30s);
    }

    // The last messages the peer received, for a failure's report.
    std::string Tail() const {
        const std::vector<Message> All = Peer.Received();
        std::string Text;
        for (std::size_t Index = All.size() > 4 ? All.size() - 4 : 0; Index < All.size(); ++Index) {
            for (std::uint8_t Byte : All[Index])
                Text += QString::asprintf("%02X ", Byte).toStdString();
            Text += "| ";
        }
        return Text;
    }

    QTemporaryDir Folder;
    SynthPeer Peer{"TransferPeer"};
    VirtualDisplay Display;
    QProcess Editor;
    QString Window;
};

TEST_F(TransfersEndToEnd, BankAndPatchTransfersLeaveThePeersMemoriesAsTheEditorHasThem) {
    for (int Index = 0; Index < PatchCount; ++Index)
        Peer.SetMemory(Index, Numbered(Index, 10));

    // The receive ends with the refresh, which sends A1 as now received to the edit buffer.
    ASSERT_TRUE(
        Run(ReceiveBankRow, BuildRequest(0, 0), BuildDump(Numbered(0, 10), EditBufferNumber, 0)));
    EXPECT_TRUE(Contains(Peer.Received(), 0, BuildRequest(11, 0)));
    for (int Index = 0; Index < PatchCount; ++Index)
        Peer.SetMemory(Index, Numbered(Index, 50));

    // The bank comes back as it was received, and the last program change returns to A1.
    ASSERT_TRUE(Run(SendBankRow, Message{0xC0, 0}, BuildDump(Numbered(11, 10), 11, 0)));
    ASSERT_TRUE(Peer.WaitFor([](const auto& All) { return All.back() == Message{0xC0, 0}; }, 10s));
    for (int Index = 0; Index < PatchCount; ++Index)
        EXPECT_EQ(Peer.Memory(Index), BytesOf(Numbered(Index, 10))) << Index;

    // Every patch the editor makes current goes to the edit buffer, so it is set only now.
    const XPatch Edited = Numbered(0, 90);
    Peer.SetMemory(EditBufferNumber, Edited);
    ASSERT_TRUE(Run(ReceivePatchRow, BuildRequest(EditBufferNumber, 0),
                    BuildDump(Edited, EditBufferNumber, 0)))
        << Tail();
    ASSERT_TRUE(Run(SendPatchRow, BuildDump(Edited, 0, 0), BuildDump(Edited, 0, 0)));
    EXPECT_EQ(Peer.Memory(0), BytesOf(Edited));
    EXPECT_EQ(Peer.Memory(1), BytesOf(Numbered(1, 10)));
    EXPECT_EQ(Editor.state(), QProcess::Running);
}

} // namespace
