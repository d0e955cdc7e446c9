#include "EditorProcess.h"
#include "StoredDevices.h"
#include "VirtualDisplay.h"
#include "model/SoundDump.h"
#include "model/XSynthesizer.h"
#include "support/JackServer.h"
#include "support/SynthPeer.h"

#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Message = SynthPeer::Message;

const auto* const Server = ::testing::AddGlobalTestEnvironment(new JackServerEnvironment);

// The real program on its own X server, its devices stored as the peer's two ports.
class EditorEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        StoreDevices(Peer.OutputName(), Peer.InputName());

        Bank.PatchFile = Folder.filePath(BankName());
        Bank.Patches[5].Registration() = 33;
        Bank.SaveBank();

        Editor.SetWorkingDirectory(Folder.path());
        Editor.Start(Arguments());
    }

    // The bank's file name in Folder, and the command line that names it.
    virtual QString BankName() const { return QStringLiteral("bank.cvb"); }
    virtual QStringList Arguments() const { return {Bank.PatchFile}; }

    // Clicks the slot until the program change and the dump Expected follow a click, within a
    // deadline. A click that comes before the window takes input, or before an incoming change
    // has been applied, is simply repeated.
    bool ClickUntilDumped(int slot, const Message& expected) {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < deadline) {
            const std::size_t before = Peer.Received().size();
            Editor.Click(EditorProcess::SlotCentre(slot));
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
    SynthPeer Peer{"EditorPeer"};
    VirtualDisplay Display;
    XSynthesizer Bank;
    // Last, so that the editor goes before the peer's ports and the display.
    EditorProcess Editor{Display};
};

TEST_F(EditorEndToEnd, SlotClicksAndLiveEditsReachThePeer) {
    ASSERT_TRUE(Peer.WaitForMessages(2, 30s));
    EXPECT_EQ(Peer.Received(), (std::vector<Message>{{0xC0, 0x00}, Dump(0)}));

    ASSERT_TRUE(ClickUntilDumped(5, Dump(5)));

    Peer.Send({0xB0, 70, 100});
    Bank.Patches[5].Registration() = 100;
    EXPECT_TRUE(ClickUntilDumped(5, Dump(5)));
    EXPECT_TRUE(Editor.Running());
}

// A bank whose name starts with a dash, given after "--" as it stands in the working folder.
class EditorDashNameEndToEnd : public EditorEndToEnd {
protected:
    EditorDashNameEndToEnd() { Bank.Patches[0].Tone() = 55; }

    QString BankName() const override { return QStringLiteral("--odd.cvb"); }
    QStringList Arguments() const override { return {"--", "--odd.cvb"}; }
};

TEST_F(EditorDashNameEndToEnd, OpensTheBankNamedAfterADoubleDash) {
    // The dump at start-up carries the bank's A1 (Tone 55), not a default patch.
    ASSERT_TRUE(Peer.WaitForMessages(2, 30s));
    EXPECT_EQ(Peer.Received(), (std::vector<Message>{{0xC0, 0x00}, Dump(0)}));
}

} // namespace
