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

// The Tab stop of each row that takes the keyboard, counted from the first slot button, where
// the focus starts: the twelve slot buttons, one stop per row that is not a section title, then
// the action buttons.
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
    Press(window, Repeated("Tab", b2) << "space");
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
    Press(window, Repeated("Tab", TabStop("MIDI Output")));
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

// AccessibilityProbe.py on a session bus of its own, started on the editor with Arguments: its
// findings, and its answers to the commands the test sends.
class ProbeSession {
public:
    ProbeSession(const VirtualDisplay& display, const QStringList& arguments) {
        Probe.setProcessChannelMode(QProcess::SeparateChannels);
        Bus.StartPython(Probe, QStringLiteral("AccessibilityProbe.py"),
                        QStringList{EditorProgram} + arguments, display.Name(),
                        {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")}});
    }
    ~ProbeSession() {
        if (Probe.state() == QProcess::Running)
            Probe.write("done\n");
        Probe.closeWriteChannel();
        if (!Probe.waitForFinished(20000))
            Probe.kill();
        Probe.waitForFinished(5000);
    }

    // The lines up to the next "end", within a deadline; fewer when the probe ends or fails.
    QStringList Answer() {
        QStringList lines;
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < deadline) {
            while (Probe.canReadLine()) {
                const QString line = QString::fromUtf8(Probe.readLine()).trimmed();
                if (line == QLatin1String("end"))
                    return lines;
                lines << line;
            }
            if (Probe.state() != QProcess::Running)
                break;
            Probe.waitForReadyRead(1000);
        }
        return lines;
    }
    QStringList Ask(const char* command) {
        Probe.write(QByteArray(command) + '\n');
        return Answer();
    }
    std::string Errors() { return QString::fromUtf8(Probe.readAllStandardError()).toStdString(); }

private:
    SessionBus Bus;
    QProcess Probe;
};

QStringList Starting(const QStringList& lines, const QString& prefix) {
    QStringList found;
    for (const QString& line : lines)
        if (line.startsWith(prefix))
            found << line;
    return found;
}

// A screen reader's view over the real accessibility bus: the controls are there by name and
// role, a knob and its number field tell value, range and step, the focus starts on A1 and stays
// on a slot pressed by key, the strip's menu lists its commands with their keys, the calculator
// is a window of its own name, and a press on a slot button reaches the synthesizer.
TEST_F(AccessibilityEndToEnd, TheAccessibilityBusNamesReadsAndPressesTheControls) {
    ProbeSession probe(Display, {Bank.PatchFile});
    const QStringList lines = probe.Answer();
    const std::vector<Message> received = Arrived(4);
    for (const char* expected :
         {"window frame Corvanel Editor by Quillvane", "found slider Registration",
          "found push button A1", "found push button Load Bank", "found spin button Registration",
          "found combo box Octave", "found check box Ensemble on", "found combo box Ensemble",
          "found heading Strings", "found heading bank.cvb", "pressed B2"})
        EXPECT_TRUE(lines.contains(QString::fromLatin1(expected))) << expected << "\n"
                                                                   << probe.Errors();
    const int registration = Bank.Patches[0].Registration();
    EXPECT_TRUE(lines.contains(QStringLiteral("value Registration %1").arg(registration)));
    EXPECT_TRUE(lines.contains(QStringLiteral("field Registration %1 0 127 1").arg(registration)))
        << lines.join("\n").toStdString();
    EXPECT_EQ(Starting(lines, "focusable hidden list"), QStringList());
    ASSERT_EQ(received.size(), 4u);
    EXPECT_EQ(received[2], (Message{0xC0, 5}));
    EXPECT_EQ(received[3], Dump(5, EditBufferNumber));

    const QString window = Display.FindWindows(QStringLiteral("^Corvanel Editor")).value(0);
    ASSERT_FALSE(window.isEmpty());
    Display.Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    EXPECT_EQ(probe.Ask("focus"), QStringList{"focused push button A1"}) << "where the focus starts";
    Press(window, {"Tab", "space"});
    EXPECT_EQ(probe.Ask("focus"), QStringList{"focused push button A2"}) << "a pressed slot";

    Press(window, Repeated("Tab", TabStop("Octave") - 1) << "space" << "Down" << "Return" << "Tab");
    EXPECT_EQ(probe.Ask("focus"), QStringList{"focused combo box Ensemble"})
        << "no entry of the closed Octave list keeps the focus";

    const QStringList onField{"focused spin button Registration"};
    Press(window, {"shift+Tab", "shift+Tab"});
    EXPECT_EQ(probe.Ask("focus"), onField);
    Press(window, {"alt+c"});
    EXPECT_EQ(probe.Ask("calculator"), QStringList{"window dialog Calculator"});
    // The first Escape clears the number the calculator started with, the second closes it.
    const QString calculator = Display.FindWindows(QStringLiteral("^Calculator$")).value(0);
    ASSERT_FALSE(calculator.isEmpty());
    Press(calculator, {"Escape", "Escape"});
    // Where a window manager would give the editor the keyboard back.
    Display.Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    EXPECT_EQ(probe.Ask("focus"), onField) << "the focus is back in the field";

    const QStringList entries{"entry Center",
                              "entry Default",
                              "entry Undo Ctrl+Z",
                              "entry Redo Ctrl+Shift+Z",
                              "entry Compare Ctrl+K",
                              "entry Save Ctrl+S",
                              "entry Library... Ctrl+L",
                              "entry Controllers... Ctrl+M",
                              "entry Explore... Ctrl+E",
                              "entry Check Connection"};
    Press(window, {"shift+F10"});
    EXPECT_EQ(probe.Ask("menu"), entries) << "Shift+F10 in a number field" << probe.Errors();
    Press(window, {"Escape", "Menu"});
    EXPECT_EQ(probe.Ask("menu"), entries) << "the Menu key";
    Press(window, {"Escape"});
    EXPECT_TRUE(Peer.Received().size() >= 4u) << probe.Errors();
}

} // namespace
