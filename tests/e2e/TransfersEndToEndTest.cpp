#include "SynthPeer.h"
#include "VirtualDisplay.h"
#include "model/SoundDump.h"
#include "model/XSynthesizer.h"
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
QPoint ActionCentre(int row) {
    return {469 + 75, 19 + 22 + 18 * row + 8};
}
constexpr int ReceiveBankRow = 2;
constexpr int SendBankRow = 3;
constexpr int ReceivePatchRow = 4;
constexpr int SendPatchRow = 5;

XPatch Numbered(int index, int base) {
    XPatch patch;
    ResetPatch(patch, index);
    for (int byte = 0; byte < PatchByteCount; ++byte)
        patch.Bytes()[byte] = std::uint8_t((base + index * 9 + byte) & 0x7F);
    return patch;
}

PatchBytes BytesOf(const XPatch& patch) {
    PatchBytes bytes{};
    std::copy_n(patch.Bytes(), PatchByteCount, bytes.begin());
    return bytes;
}

bool Contains(const std::vector<Message>& all, std::size_t from, const Message& wanted) {
    return std::find(all.begin() + std::ptrdiff_t(std::min(from, all.size())), all.end(), wanted) !=
           all.end();
}

// The real program on its own X server, its devices stored as the synthesizer peer's ports.
class TransfersEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        XRegistry registry;
        registry.OpenKey(QStringLiteral("\\Software\\Quillvane\\Corvanel"));
        registry.WriteGroupString("MIDI", "Input", QString::fromStdString(Peer.OutputName()));
        registry.WriteGroupString("MIDI", "Output", QString::fromStdString(Peer.InputName()));
        registry.WriteGroupInteger("MIDI", "SysExDelay", 20);
        XSynthesizer bank;
        bank.PatchFile = Folder.filePath("bank.cvb");
        bank.SaveBank();

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", Display.Name());
        environment.insert("QT_QPA_PLATFORM", "xcb");
        Editor.setProcessEnvironment(environment);
        Editor.setProcessChannelMode(QProcess::ForwardedChannels);
        Editor.start(EditorProgram, {bank.PatchFile});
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

    QString Tool(const QStringList& arguments) {
        QProcess run;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", Display.Name());
        run.setProcessEnvironment(environment);
        run.start("xdotool", arguments);
        if (!run.waitForFinished(30000) || run.exitCode() != 0)
            throw std::runtime_error("xdotool failed: " + run.readAllStandardError().toStdString());
        return QString::fromUtf8(run.readAllStandardOutput()).trimmed().section('\n', 0, 0);
    }

    // Clicks the button until First reaches the peer, since a click before the window takes
    // input is lost, then waits until Last has arrived after it.
    bool Run(int row, const Message& First, const Message& Last) {
        const std::size_t before = Peer.Received().size();
        const QPoint at = ActionCentre(row);
        for (int attempt = 0; attempt < 10; ++attempt) {
            Tool({"mousemove", "--window", Window, QString::number(at.x()), QString::number(at.y()),
                  "click", "1"});
            if (Peer.WaitFor([&](const auto& all) { return Contains(all, before, First); }, 3s))
                break;
        }
        return Peer.WaitFor([&](const auto& all) { return Contains(all, before, Last); }, 30s);
    }

    // The last messages the peer received, for a failure's report.
    std::string Tail() const {
        const std::vector<Message> all = Peer.Received();
        std::string text;
        for (std::size_t index = all.size() > 4 ? all.size() - 4 : 0; index < all.size(); ++index) {
            for (std::uint8_t byte : all[index])
                text += QString::asprintf("%02X ", byte).toStdString();
            text += "| ";
        }
        return text;
    }

    QTemporaryDir Folder;
    SynthPeer Peer{"TransferPeer"};
    VirtualDisplay Display;
    QProcess Editor;
    QString Window;
};

TEST_F(TransfersEndToEnd, BankAndPatchTransfersLeaveThePeersMemoriesAsTheEditorHasThem) {
    for (int index = 0; index < PatchCount; ++index)
        Peer.SetMemory(index, Numbered(index, 10));

    // The receive ends with the refresh, which sends A1 as now received to the edit buffer.
    ASSERT_TRUE(
        Run(ReceiveBankRow, BuildRequest(0, 0), BuildDump(Numbered(0, 10), EditBufferNumber, 0)));
    EXPECT_TRUE(Contains(Peer.Received(), 0, BuildRequest(11, 0)));
    for (int index = 0; index < PatchCount; ++index)
        Peer.SetMemory(index, Numbered(index, 50));

    // The bank comes back as it was received, and the last program change returns to A1.
    ASSERT_TRUE(Run(SendBankRow, Message{0xC0, 0}, BuildDump(Numbered(11, 10), 11, 0)));
    ASSERT_TRUE(Peer.WaitFor([](const auto& All) { return All.back() == Message{0xC0, 0}; }, 10s));
    for (int index = 0; index < PatchCount; ++index)
        EXPECT_EQ(Peer.Memory(index), BytesOf(Numbered(index, 10))) << index;

    // Every patch the editor makes current goes to the edit buffer, so it is set only now.
    const XPatch edited = Numbered(0, 90);
    Peer.SetMemory(EditBufferNumber, edited);
    ASSERT_TRUE(Run(ReceivePatchRow, BuildRequest(EditBufferNumber, 0),
                    BuildDump(edited, EditBufferNumber, 0)))
        << Tail();
    ASSERT_TRUE(Run(SendPatchRow, BuildDump(edited, 0, 0), BuildDump(edited, 0, 0)));
    EXPECT_EQ(Peer.Memory(0), BytesOf(edited));
    EXPECT_EQ(Peer.Memory(1), BytesOf(Numbered(1, 10)));
    EXPECT_EQ(Editor.state(), QProcess::Running);
}

} // namespace
