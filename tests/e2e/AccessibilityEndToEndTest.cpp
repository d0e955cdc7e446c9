#include "EditorProcess.h"
#include "SessionBus.h"
#include "StoredDevices.h"
#include "VirtualDisplay.h"
#include "model/ParameterTable.h"
#include "model/SoundDump.h"
#include "model/XSynthesizer.h"
#include "support/JackServer.h"
#include "support/SynthPeer.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Message = SynthPeer::Message;

const auto* const Server = ::testing::AddGlobalTestEnvironment(new JackServerEnvironment);

const QString EditorProgram = QStringLiteral(CORVANEL_BINARY_DIR "/src/app/corvanel");

constexpr int RegistrationControl = 70;
constexpr int OctaveControl = 71;

// The Tab stop of each row that takes the keyboard, counted from the first slot button: the
// twelve slot buttons, one stop per row that is not a section title, then the action buttons.
int TabStop(const char* label) {
    int stop = PatchCount;
    for (const XParameterRow& row : ParameterTable()) {
        if (row.Kind == XRowKind::Section)
            continue;
        if (QString::fromLatin1(row.Label) == QLatin1String(label) && row.Kind != XRowKind::Switch)
            return stop;
        ++stop;
    }
    return stop;
}

int ActionStop(int action) {
    return TabStop("") + action;
}

QStringList Repeated(const QString& key, int count) {
    QStringList keys;
    for (int step = 0; step < count; ++step)
        keys << key;
    return keys;
}

// The ports of the JACK server: jack_lsp's lines.
QStringList JackPorts() {
    QProcess list;
    list.start(QStringLiteral("jack_lsp"), {});
    list.waitForFinished(10000);
    return QString::fromUtf8(list.readAllStandardOutput()).split(QLatin1Char('\n'));
}

// The real program on its own X server, its devices stored as the peer's two ports, with
// slot B2 holding Registration 33 and Octave "Base".
class AccessibilityEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        StoreDevices(Peer.OutputName(), Peer.InputName());
        Bank.PatchFile = Folder.filePath("bank.cvb");
        Bank.Patches[5].Registration() = 33;
        Bank.Patches[5].Octave() = 0;
        Bank.SaveBank();
    }

    // Waits until the peer has Count messages and answers the last Count - Seen of them.
    std::vector<Message> Arrived(std::size_t count) {
        if (!Peer.WaitForMessages(count, 10s))
            return {};
        std::vector<Message> all = Peer.Received();
        std::vector<Message> fresh(all.begin() + std::ptrdiff_t(Seen), all.end());
        Seen = all.size();
        return fresh;
    }
    // Gives Window the keyboard and presses the xdotool key names Keys one after another.
    void Press(const QString& window, const QStringList& keys) const {
        Display.Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        Display.Xdotool(
            QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("30")} +
            keys);
    }
    Message Dump(int slot, int number) const { return BuildDump(Bank.Patches[slot], number, 0); }

    QTemporaryDir Folder;
    SynthPeer Peer{"AccessPeer"};
    VirtualDisplay Display;
    XSynthesizer Bank;
    std::size_t Seen = 0;
};

// Pick slot B2, step Registration up, choose the next Octave entry, Send Patch: keys only.
TEST_F(AccessibilityEndToEnd, AWholeEditWithTheKeysAlone) {
    EditorProcess editor(Display);
    editor.Start({Bank.PatchFile});
    ASSERT_EQ(Arrived(2), (std::vector<Message>{{0xC0, 0}, Dump(0, EditBufferNumber)}));
    const QString window = editor.Window();

    const int b2 = 5;
    Press(window, Repeated("Tab", b2 + 1) << "space");
    ASSERT_EQ(Arrived(Seen + 2), (std::vector<Message>{{0xC0, 5}, Dump(5, EditBufferNumber)}));

    Press(window, Repeated("Tab", TabStop("Registration") - b2) << "Up");
    EXPECT_EQ(Arrived(Seen + 1), (std::vector<Message>{{0xB0, RegistrationControl, 34}}));

    Press(window, Repeated("Tab", TabStop("Octave") - TabStop("Registration")) << "Down");
    EXPECT_EQ(Arrived(Seen + 1), (std::vector<Message>{{0xB0, OctaveControl, 1}}));

    const int sendPatch = 5;
    Press(window, Repeated("Tab", ActionStop(sendPatch) - TabStop("Octave")) << "space");
    Bank.Patches[5].Registration() = 34;
    Bank.Patches[5].Octave() = 1;
    EXPECT_EQ(Arrived(Seen + 1), (std::vector<Message>{Dump(5, 5)}));
    EXPECT_TRUE(editor.Running());
}

// With no device stored the window shows before the MIDI system is reached, and the output list
// fills a moment later: until then a Down finds no entry after "<None>". The peer picked there
// with the keys opens the editor's output port and gets the next slot.
TEST_F(AccessibilityEndToEnd, WithNoDeviceStoredTheOutputListFillsAndIsPickedWithTheKeys) {
    StoreDevices(QStringLiteral("<None>"), QStringLiteral("<None>"));
    EditorProcess editor(Display);
    editor.Start({Bank.PatchFile});
    const QString window = editor.Window();
    Press(window, Repeated("Tab", TabStop("MIDI Output") + 1));
    const QString editorOutput = QStringLiteral("Corvanel:Output");
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!JackPorts().contains(editorOutput) && std::chrono::steady_clock::now() < deadline) {
        Press(window, {"Down"});
        QThread::msleep(200);
    }
    ASSERT_TRUE(JackPorts().contains(editorOutput)) << JackPorts().join("\n").toStdString();
    EXPECT_TRUE(Peer.Received().empty());
    editor.Click(EditorProcess::SlotCentre(4));
    EXPECT_EQ(Arrived(2), (std::vector<Message>{{0xC0, 4}, Dump(4, EditBufferNumber)}));
}

// A screen reader's view over the real accessibility bus: the controls are there by name, a
// knob tells its value, and a press on a slot button reaches the synthesizer.
TEST_F(AccessibilityEndToEnd, TheAccessibilityBusNamesReadsAndPressesTheControls) {
    SessionBus bus;
    QProcess probe;
    probe.setProcessChannelMode(QProcess::SeparateChannels);
    bus.StartPython(probe, QStringLiteral("AccessibilityProbe.py"), {EditorProgram, Bank.PatchFile},
                    Display.Name(), {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")}});

    QStringList lines;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!lines.contains(QStringLiteral("pressed B2")) && probe.state() == QProcess::Running &&
           std::chrono::steady_clock::now() < deadline) {
        probe.waitForReadyRead(1000);
        while (probe.canReadLine())
            lines << QString::fromUtf8(probe.readLine()).trimmed();
    }
    const std::vector<Message> received = Arrived(4);
    probe.write("done\n");
    probe.closeWriteChannel();
    probe.waitForFinished(20000);
    const QString errors = QString::fromUtf8(probe.readAllStandardError());

    for (const char* expected :
         {"found slider Registration", "found push button A1", "found push button Load Bank",
          "found text Registration", "found combo box Octave", "found check box Ensemble",
          "found heading Strings", "found heading bank.cvb", "pressed B2"})
        EXPECT_TRUE(lines.contains(QString::fromLatin1(expected))) << expected << "\n"
                                                                   << errors.toStdString();
    EXPECT_TRUE(lines.contains(
        QStringLiteral("value Registration %1").arg(Bank.Patches[0].Registration())));
    EXPECT_EQ(probe.exitCode(), 0) << errors.toStdString();
    ASSERT_EQ(received.size(), 4u);
    EXPECT_EQ(received[2], (Message{0xC0, 5}));
    EXPECT_EQ(received[3], Dump(5, EditBufferNumber));
}

} // namespace
