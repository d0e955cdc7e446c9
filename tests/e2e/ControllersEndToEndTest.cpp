#include "EditorProcess.h"
#include "StoredDevices.h"
#include "VirtualDisplay.h"
#include "model/SoundDump.h"
#include "model/XSynthesizer.h"
#include "support/JackServer.h"
#include "support/SynthPeer.h"
#include "util/XRegistry.h"

#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Message = SynthPeer::Message;

const auto* const Server = ::testing::AddGlobalTestEnvironment(new JackServerEnvironment);

// The centre of the Registration knob, the second row of the first column, as the window lays
// it out with the built-in look.
constexpr QPoint RegistrationKnob{79, 61};

// The real program between the synthesizer peer and a keyboard peer on MIDI Thru.
class ControllersEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        StoreDevices(Synth.OutputName(), Synth.InputName());
        XRegistry registry;
        registry.OpenKey(QStringLiteral("\\Software\\Quillvane\\Corvanel"));
        registry.WriteGroupString("MIDI", "Thru", QString::fromStdString(Keyboard.OutputName()));
        Bank.PatchFile = Folder.filePath(QStringLiteral("bank.cvb"));
        Bank.SaveBank();
        Editor.SetWorkingDirectory(Folder.path());
        Editor.Start({Bank.PatchFile});
        ASSERT_TRUE(Synth.WaitForMessages(2, 30s));
    }

    // Sends Sent from the keyboard until the synthesizer's next message is Expected; a message
    // that comes before the editor is ready for it passes or is learned, and is simply sent again.
    bool SendUntilReceived(const Message& sent, const Message& expected) {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < deadline) {
            const std::size_t before = Synth.Received().size();
            Keyboard.Send(sent);
            if (Synth.WaitForMessages(before + 1, 2s) && Synth.Received().back() == expected)
                return true;
        }
        return false;
    }

    QTemporaryDir Folder;
    SynthPeer Synth{"ControllersSynth"};
    SynthPeer Keyboard{"ControllersKeyboard"};
    VirtualDisplay Display;
    XSynthesizer Bank;
    EditorProcess Editor{Display};
};

TEST_F(ControllersEndToEnd, ALearnedKnobReachesTheSynthesizerAsItsRowsControlChange) {
    Editor.Key(Editor.Window(), QStringLiteral("ctrl+m"));
    const QString controllers = Editor.WaitForWindow(QStringLiteral("^Controllers$"), 20s);
    ASSERT_FALSE(controllers.isEmpty());
    // Beside the editor, so that its knob can be pressed; Learn is then at the bottom left. Both
    // presses come from the one pointer, so the editor sees them in this order.
    Editor.Place(controllers, {0, 560, 520, 200});
    Editor.ClickOnScreen({49, 737});
    Editor.Click(RegistrationKnob);
    ASSERT_TRUE(SendUntilReceived({0xB0, 21, 100}, {0xB0, 70, 100}));
    EXPECT_TRUE(SendUntilReceived({0xB0, 22, 5}, {0xB0, 22, 5}));

    // The window holds the value too: A1 goes out with it when clicked.
    Bank.Patches[0].Registration() = 100;
    const Message dump = BuildDump(Bank.Patches[0], EditBufferNumber, 0);
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    bool dumped = false;
    while (!dumped && std::chrono::steady_clock::now() < deadline) {
        const std::size_t before = Synth.Received().size();
        Editor.Click(EditorProcess::SlotCentre(0));
        dumped = Synth.WaitForMessages(before + 2, 3s) && Synth.Received().back() == dump;
    }
    EXPECT_TRUE(dumped);
    EXPECT_TRUE(Editor.Running());
}

} // namespace
