#include "EditorProcess.h"
#include "EmulatorProcess.h"
#include "SessionBus.h"
#include "StoredDevices.h"
#include "TestBanks.h"
#include "TestLogs.h"
#include "VirtualDisplay.h"
#include "model/ParameterTable.h"
#include "model/SoundDump.h"
#include "model/XSynthesizer.h"
#include "support/JackServer.h"
#include "util/XRegistry.h"

#include <QTemporaryDir>
#include <QThread>
#include <array>
#include <gtest/gtest.h>
#include <optional>

namespace {

using namespace std::chrono_literals;
using Bank = TestBank;
using Values = QMap<QString, int>;

const auto* const Server = ::testing::AddGlobalTestEnvironment(new JackServerEnvironment);

// The message boxes are titled with the program's name.
const QString ProgramWindow = QStringLiteral("^Corvanel$");
const QString SettingsKey = QStringLiteral("\\Software\\Quillvane\\Corvanel");

// Between the buttons A1 and A2, on the strip itself, where the right button opens its menu.
const QPoint StripGap{51, 10};
constexpr int C3 = 10;
constexpr int ReceivePatchRow = 4;

// The emulator's trace line for a message that it sent back unchanged.
QString Echoed(const std::vector<std::uint8_t>& message) {
    QStringList words;
    for (const std::uint8_t byte : message)
        words << QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
    return words.join(QLatin1Char(' ')) + QStringLiteral(" echoed");
}

bool IsEchoedDump(const QString& line) {
    return line.startsWith(QLatin1String("F0 3E 19")) && line.endsWith(QLatin1String(" echoed")) &&
           line.count(QLatin1Char(' ')) == DumpSize;
}

// The parameter values of an edit-buffer dump that the emulator echoed.
std::optional<Values> EchoedValues(const QString& line) {
    std::vector<std::uint8_t> bytes;
    for (const QString& word : line.chopped(7).split(QLatin1Char(' ')))
        bytes.push_back(std::uint8_t(word.toInt(nullptr, 16)));
    XPatch patch;
    if (ValidateDump(bytes, patch, EditBufferNumber) != XDumpResult::Valid)
        return std::nullopt;
    return EmulatorProcess::Values(patch);
}

// One answer of "Check Connection": the emulator's arguments that bring it about, the words
// the answer must hold, the emulator's trace line for the check's request (none when the
// editor has no output to send it on), and for a reply of another device number, that number.
struct ConnectionCase {
    const char* Name;
    QStringList Arguments;
    QStringList Phrases;
    QString RequestLine;
    QString Output = EmulatorProcess::InputPort;
    int OfferedDevice = -1;
};

void PrintTo(const ConnectionCase& testCase, std::ostream* out) {
    *out << testCase.Name;
}

// The real editor against the real emulator, the answer read from the message box through the
// accessibility bus as a screen reader reads it. Both sides hold different patches in slot C3,
// and C3 is current: the editor's in its bank, the emulator's in its edit buffer, loaded by a
// program change from the panel. A check that took in the reply would show in either.
class ConnectionEndToEnd : public ::testing::Test {
protected:
    void StartBoth(const ConnectionCase& testCase) {
        StoreDevices(EmulatorProcess::OutputPort, testCase.Output);
        XRegistry registry;
        registry.OpenKey(SettingsKey);
        registry.WriteGroupInteger("MIDI", "DeviceID", 0);
        WriteBank(Path("editor.cvb"), EditorBank);
        WriteBank(Path("emulator.cvb"), EmulatorBank);

        Emulator.Start(QStringList{"--bank", Path("emulator.cvb")} + testCase.Arguments);
        const qsizetype from = Emulator.Mark();
        Editor.Start({Path("editor.cvb")}, Bus.Environment());
        if (!testCase.Output.isEmpty()) {
            ASSERT_TRUE(WaitForPatch(from)) << "the editor sends A1 at the start";
        }
        ASSERT_NO_FATAL_FAILURE(MakeC3CurrentFromThePanel());
    }

    void TearDown() override {
        if (HasFailure())
            Emulator.SaveOutput(TestLogPath("-emulator.txt"));
    }

    QString Path(const QString& name) const { return Folder.filePath(name); }

    // The button of the current slot is filled, which leaves the middle of its left half.
    void MakeC3CurrentFromThePanel() {
        ASSERT_TRUE(Editor.WaitUntilSettled(10s));
        const QPoint button = Editor.Origin() + EditorProcess::SlotCentre(C3) - QPoint(18, 0);
        const QRgb unselected = Display.Screen().pixel(button);
        const qsizetype from = Emulator.Mark();
        Emulator.Command("program C3");
        ASSERT_TRUE(Emulator.WaitForLine("sent program C3, loaded into Edit Buffer", from, 10s));
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (Display.Screen().pixel(button) == unselected) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "C3 never shows current";
            QThread::msleep(50);
        }
    }

    // The index of the first trace line from From on that shows an edit-buffer dump of the
    // editor's arriving: stored, or echoed.
    std::optional<qsizetype> WaitForPatch(qsizetype from) {
        return Emulator.WaitForLine(
            [](const QString& line) {
                return line == QLatin1String("dump stored in Edit Buffer") || IsEchoedDump(line);
            },
            from, 30s);
    }

    // The editor's patch of Slot as it sends it on a click of the slot's button.
    std::optional<Values> SentPatch(int slot) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            const qsizetype from = Emulator.Mark();
            Editor.Click(EditorProcess::SlotCentre(slot));
            if (const auto line = WaitForPatch(from)) {
                const QString text = Emulator.Lines()[*line];
                return IsEchoedDump(text) ? EchoedValues(text) : Emulator.Show("edit");
            }
        }
        return std::nullopt;
    }

    // Right-clicks the strip until its menu shows, then picks "Check Connection", its last
    // entry, with the keys; returns the message box with the answer once it shows.
    QString RunCheck() {
        for (int attempt = 0; attempt < 10; ++attempt) {
            Display.Xdotool({"mousemove", "--window", Editor.Window(),
                             QString::number(StripGap.x()), QString::number(StripGap.y())});
            Display.Xdotool({"click", "3"});
            if (!WaitForMenu(3s))
                continue;
            // Up goes from the first entry, or from none, round to the last.
            Display.Xdotool({"key", "--delay", "30", "Up", "Return"});
            return Editor.WaitForWindow(ProgramWindow, 10s);
        }
        return QString();
    }

    // A menu has no name to be found by, so it is the program's one other visible window.
    bool WaitForMenu(std::chrono::milliseconds timeout) const {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            QStringList windows =
                Display.Xdotool({"search", "--onlyvisible", "--class", "corvanel"})
                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            windows.removeAll(Editor.Window());
            if (!windows.isEmpty())
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    // What a screen reader reads: "text ..." for the box's words, "bank ..." for the title.
    QStringList ReadBox() const {
        return Bus.RunPython(QStringLiteral("MessageBoxProbe.py"), Display.Name(), 30s);
    }

    static QString Text(const QStringList& read) {
        QStringList texts;
        for (const QString& line : read) {
            if (line.startsWith(QLatin1String("text ")))
                texts << line.mid(5);
        }
        return texts.join(QLatin1Char(' '));
    }

    // Answers the box with its default button (OK, or Yes) and waits until it has gone.
    void Answer(const QString& box) {
        Editor.Key(box, QStringLiteral("Return"));
        ASSERT_TRUE(Editor.WaitUntilGone(ProgramWindow, 10s));
    }

    // The Device ID in the settings store, once it is Expected or ten seconds have passed.
    int StoredDeviceID(int expected) const {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        int stored = -1;
        while (std::chrono::steady_clock::now() < deadline) {
            XRegistry registry;
            registry.OpenKey(SettingsKey);
            stored = registry.ReadGroupInteger("MIDI", "DeviceID", -1);
            if (stored == expected)
                break;
            QThread::msleep(50);
        }
        return stored;
    }

    QTemporaryDir Folder;
    const Bank EditorBank = VariedBank(1);
    const Bank EmulatorBank = VariedBank(40);
    SessionBus Bus;
    VirtualDisplay Display;
    EmulatorProcess Emulator;
    // Last, so that the editor goes before the emulator's ports, the display and the bus.
    EditorProcess Editor{Display};
};

class ConnectionAnswersEndToEnd : public ConnectionEndToEnd,
                                  public ::testing::WithParamInterface<ConnectionCase> {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartBoth(GetParam())); }
};

TEST_P(ConnectionAnswersEndToEnd, AnswersInPlainWordsAndChangesNoPatch) {
    const ConnectionCase& testCase = GetParam();
    const qsizetype before = Emulator.Mark();
    const QString box = RunCheck();
    ASSERT_FALSE(box.isEmpty()) << "no answer shows";
    const QStringList read = ReadBox();
    for (const QString& phrase : testCase.Phrases)
        EXPECT_TRUE(Text(read).contains(phrase)) << Text(read).toStdString();
    EXPECT_TRUE(read.contains(QStringLiteral("bank editor.cvb"))) << "the bank is not modified";
    const QStringList heard = Emulator.Lines().mid(before);
    EXPECT_EQ(heard,
              testCase.RequestLine.isEmpty() ? QStringList() : QStringList{testCase.RequestLine})
        << "the check sends one request and nothing else";
    ASSERT_NO_FATAL_FAILURE(Answer(box));

    if (testCase.OfferedDevice >= 0) {
        EXPECT_EQ(StoredDeviceID(testCase.OfferedDevice), testCase.OfferedDevice);
        const QString again = RunCheck();
        ASSERT_FALSE(again.isEmpty()) << "no answer to the second check";
        EXPECT_TRUE(Text(ReadBox()).contains("The connection works"))
            << "the next request carries the new device number";
        ASSERT_NO_FATAL_FAILURE(Answer(again));
    }

    if (testCase.Output.isEmpty())
        return;
    EXPECT_EQ(Emulator.Show("edit"), EmulatorProcess::Values(EmulatorBank[C3]))
        << "the synthesizer's edit buffer is as the panel left it";
    EXPECT_EQ(SentPatch(C3), EmulatorProcess::Values(EditorBank[C3]))
        << "the editor's C3 is its own, not the reply";
}

const QString AnsweredLine = QStringLiteral("request for Edit Buffer answered");

INSTANTIATE_TEST_SUITE_P(
    Answers, ConnectionAnswersEndToEnd,
    ::testing::Values(
        ConnectionCase{"NoOutput", {}, {"No MIDI output is chosen"}, {}, {}},
        ConnectionCase{"Silent",
                       {"--silent"},
                       {"Nothing arrived", "MIDI cable", "switched on"},
                       "request for Edit Buffer not answered (silent)"},
        ConnectionCase{"Loop",
                       {"--echo"},
                       {"came back unchanged", "MIDI loop"},
                       Echoed(BuildRequest(EditBufferNumber, 0))},
        ConnectionCase{"OtherDevice",
                       {"--device-id", "5", "--any-device"},
                       {"answered as device 5, but Device ID is 0", "Set Device ID to 5?"},
                       AnsweredLine,
                       EmulatorProcess::InputPort,
                       5},
        ConnectionCase{"BadChecksum",
                       {"--bad-checksum", "edit"},
                       {"bad checksum", "damaged cable"},
                       "request for Edit Buffer answered, with a bad checksum"},
        ConnectionCase{"OtherMessages",
                       {"--foreign-only"},
                       {"only other messages: a message from another device (manufacturer "
                        "code 7Dh)"},
                       "request for Edit Buffer answered with a foreign message only"},
        ConnectionCase{"Works", {}, {"The connection works"}, AnsweredLine}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.Name); });

// A receive that nobody answers offers the check in its error box; the check runs once the
// receive has ended and tells why.
TEST_F(ConnectionEndToEnd, TheErrorBoxOfAnUnansweredReceiveOffersTheCheck) {
    ASSERT_NO_FATAL_FAILURE(StartBoth({"Silent", {"--silent"}, {}, {}}));
    const QPoint receivePatch = EditorProcess::ActionCentre(ReceivePatchRow);
    QString error;
    for (int attempt = 0; attempt < 10 && error.isEmpty(); ++attempt) {
        Editor.Click(receivePatch);
        error = Editor.WaitForWindow(QStringLiteral("^Error"), 5s);
    }
    ASSERT_FALSE(error.isEmpty()) << "no error box";
    // OK has the keyboard; the offer is the next button.
    const qsizetype before = Emulator.Mark();
    Editor.Key(error, QStringLiteral("Tab"));
    Editor.Key(error, QStringLiteral("space"));
    const QString box = Editor.WaitForWindow(ProgramWindow, 20s);
    ASSERT_FALSE(box.isEmpty()) << "no answer shows";
    const QStringList read = ReadBox();
    EXPECT_TRUE(Text(read).contains("Nothing arrived")) << Text(read).toStdString();
    EXPECT_EQ(Emulator.Lines().mid(before).filter("request for Edit Buffer").size(), 1);
    ASSERT_NO_FATAL_FAILURE(Answer(box));
}

} // namespace
