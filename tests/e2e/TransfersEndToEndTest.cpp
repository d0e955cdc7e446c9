#include "EditorProcess.h"
#include "StoredDevices.h"
#include "VirtualDisplay.h"
#include "model/SoundDump.h"
#include "model/XSynthesizer.h"
#include "support/JackServer.h"
#include "support/SynthPeer.h"
#include "util/XRegistry.h"

#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Message = SynthPeer::Message;
using PatchBytes = std::array<std::uint8_t, PatchByteCount>;

const auto* const Server = ::testing::AddGlobalTestEnvironment(new JackServerEnvironment);

constexpr int ReceiveBankRow = 2;
constexpr int SendBankRow = 3;
constexpr int ReceivePatchRow = 4;
constexpr int SendPatchRow = 5;

XPatch Numbered(int index, int base) {
    XPatch patch;
    ResetPatch(patch, index);
    for (int byte = 0; byte < PatchByteCount; ++byte)
        patch.Data[byte] = std::uint8_t((base + index * 9 + byte) & 0x7F);
    return patch;
}

PatchBytes BytesOf(const XPatch& patch) {
    PatchBytes bytes{};
    std::ranges::copy(patch.Data, bytes.begin());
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
        StoreDevices(Peer.OutputName(), Peer.InputName());
        XRegistry registry;
        registry.OpenKey(QStringLiteral("\\Software\\Quillvane\\Corvanel"));
        registry.WriteGroupInteger("MIDI", "SysExDelay", 20);
        XSynthesizer bank;
        bank.PatchFile = Folder.filePath("bank.cvb");
        bank.SaveBank();

        Editor.Start({bank.PatchFile});
        // Start-up ends with the program change to A1 and its dump.
        ASSERT_TRUE(Peer.WaitFor([](const auto& all) { return all.size() >= 2; }, 30s));
    }

    // Clicks the button until First reaches the peer, since a click before the window takes
    // input is lost, then waits until Last has arrived after it.
    bool Run(int row, const Message& first, const Message& last) {
        const std::size_t before = Peer.Received().size();
        for (int attempt = 0; attempt < 10; ++attempt) {
            Editor.Click(EditorProcess::ActionCentre(row));
            if (Peer.WaitFor([&](const auto& all) { return Contains(all, before, first); }, 3s))
                break;
        }
        return Peer.WaitFor([&](const auto& all) { return Contains(all, before, last); }, 30s);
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
    // Last, so that the editor goes before the peer's ports and the display.
    EditorProcess Editor{Display};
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
    ASSERT_TRUE(Peer.WaitFor([](const auto& all) { return all.back() == Message{0xC0, 0}; }, 10s));
    for (int index = 0; index < PatchCount; ++index)
        EXPECT_EQ(BytesOf(Peer.Memory(index)), BytesOf(Numbered(index, 10))) << index;

    // Receive Patch starts with the program change to A1, which loads memory A1 into the edit
    // buffer: what comes back is that memory. It is set aside again before Send Patch, so that
    // only the send can put the edited patch there.
    const XPatch edited = Numbered(0, 90);
    Peer.SetMemory(0, edited);
    ASSERT_TRUE(Run(ReceivePatchRow, BuildRequest(EditBufferNumber, 0),
                    BuildDump(edited, EditBufferNumber, 0)))
        << Tail();
    Peer.SetMemory(0, Numbered(0, 50));
    ASSERT_TRUE(Run(SendPatchRow, BuildDump(edited, 0, 0), BuildDump(edited, 0, 0)));
    EXPECT_EQ(BytesOf(Peer.Memory(0)), BytesOf(edited));
    EXPECT_EQ(BytesOf(Peer.Memory(1)), BytesOf(Numbered(1, 10)));
    EXPECT_TRUE(Editor.Running());
}

} // namespace
