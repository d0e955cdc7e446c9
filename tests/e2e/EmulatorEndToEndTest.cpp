#include "EditorAndEmulator.h"
#include "TestBanks.h"
#include "model/ParameterTable.h"
#include "model/SoundDump.h"
#include "model/XSynthesizer.h"
#include "support/JackServer.h"
#include "util/FileBytes.h"

#include <QFileInfo>
#include <QThread>
#include <array>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Bank = TestBank;
using Values = QMap<QString, int>;

const auto* const Server = ::testing::AddGlobalTestEnvironment(new JackServerEnvironment);

const QString ErrorBox = QStringLiteral("^Error");

constexpr int ReceiveBankRow = 2;
constexpr int SendBankRow = 3;
constexpr int ReceivePatchRow = 4;
constexpr int SendPatchRow = 5;
constexpr int ImportRow = 6;
constexpr int ExportBankRow = 7;
constexpr int ExportPatchRow = 8;

// The knobs of the first two columns' first parameter row, 151 x 16 from left 4 and 159.
constexpr int KnobTop = 54;
constexpr int KnobMiddle = KnobTop + 7;
const QPoint RegistrationKnob{4, KnobTop};
const QPoint ToneKnob{159, KnobTop};

QByteArray BankDumps(const Bank& patches) {
    QByteArray bytes;
    for (int index = 0; index < PatchCount; ++index) {
        const std::vector<std::uint8_t> dump = BuildDump(patches[index], index, 0);
        bytes.append(reinterpret_cast<const char*>(dump.data()), qsizetype(dump.size()));
    }
    return bytes;
}

// Waits until Path holds exactly Size bytes; a dialog writes its file some time after Enter.
QByteArray WaitForFile(const QString& path, qsizetype size) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (QFileInfo(path).size() == size)
            return ReadFileBytes(path);
        QThread::msleep(50);
    }
    return QFileInfo::exists(path) ? ReadFileBytes(path) : QByteArray();
}

// The editor on a bank of its own against the emulator, which saves its memories at the end.
class EmulatorEndToEnd : public EditorAndEmulator {
protected:
    void SetUp() override {
        EditorAndEmulator::SetUp();
        EditorBank = VariedBank(1);
        WriteBank(Path("editor.cvb"), EditorBank);
    }

    // The emulator with its own arguments and the memories saved at the end, then the editor.
    void StartBoth(QStringList emulatorArguments) {
        emulatorArguments << QStringLiteral("--save") << Path("memories.cvb");
        EditorAndEmulator::StartBoth(emulatorArguments);
    }

    // Ends the editor and then the emulator, which writes its memories to memories.cvb. In the
    // other order jackd, when it stops, waits five seconds for the editor's client to leave.
    bool StopBoth() {
        Editor.Stop();
        return Emulator.Finish();
    }

    // Runs the action button of Row: it has started once First is in the trace and ended once
    // Last follows, which may take a whole paced bank transfer. Returns the index of Last.
    std::optional<qsizetype> RunAction(int row, const QString& first, const QString& last) {
        const auto started = ClickUntil(EditorProcess::ActionCentre(row), first);
        return started ? Emulator.WaitForLine(last, *started, 60s) : std::nullopt;
    }

    // A bank receive asks for the twelve memories from the From-th line on, changes the program
    // back to the current slot and then sends the current patch, as now received, to the edit
    // buffer.
    bool ReceivedBank(qsizetype from) {
        const auto last = Emulator.WaitForLine("request for C4 answered", from, 60s);
        const auto back =
            last ? Emulator.WaitForLine("program A1 loaded into Edit Buffer", *last, 10s)
                 : std::nullopt;
        return back && Emulator.WaitForLine("dump stored in Edit Buffer", *back, 10s);
    }

    bool ReceiveBank() {
        const auto started =
            ClickUntil(EditorProcess::ActionCentre(ReceiveBankRow), "request for A1 answered");
        return started && ReceivedBank(*started);
    }

    // A bank send ends with a program change back to the current slot.
    bool SendBank() {
        const auto last =
            RunAction(SendBankRow, "program A1 loaded into Edit Buffer", "dump stored in C4");
        return last && Emulator.WaitForLine("program A1 loaded into Edit Buffer", *last, 10s);
    }

    // Clicks a slot and waits until its patch has reached the edit buffer.
    bool SelectSlot(int slot) {
        const auto program =
            ClickUntil(EditorProcess::SlotCentre(slot),
                       QStringLiteral("program %1 loaded into Edit Buffer").arg(SlotName(slot)));
        return program && Emulator.WaitForLine("dump stored in Edit Buffer", *program, 10s);
    }

    // Clicks the action button of Row until a window whose name matches Pattern shows.
    QString ClickUntilWindow(int row, const QString& pattern) {
        for (int attempt = 0; attempt < 10; ++attempt) {
            Editor.Click(EditorProcess::ActionCentre(row));
            const QString window = Editor.WaitForWindow(pattern, 3s);
            if (!window.isEmpty())
                return window;
        }
        return QString();
    }

    // An action whose file dialog is named Title: the path is typed into the dialog's file name
    // field and confirmed with Enter, as a person would.
    void ChooseFile(int row, const QString& title, const QString& file) {
        const QString dialog = ClickUntilWindow(row, QLatin1Char('^') + title);
        ASSERT_FALSE(dialog.isEmpty()) << title.toStdString();
        Editor.Key(dialog, QStringLiteral("ctrl+a"));
        Editor.Type(dialog, file);
        Editor.Key(dialog, QStringLiteral("Return"));
        ASSERT_TRUE(Editor.WaitUntilGone(QLatin1Char('^') + title, 20s));
    }

    // The colour of a pixel of the editor window as the screen shows it now.
    QRgb Pixel(QPoint point) const { return Display.Screen().pixel(Editor.Origin() + point); }

    // Waits until the pixel at Point of the editor window has the colour of the pixel at Like.
    bool WaitForSameColour(QPoint point, QPoint like) const {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (true) {
            const QImage screen = Display.Screen();
            const QPoint origin = Editor.Origin();
            if (screen.pixel(origin + point) == screen.pixel(origin + like))
                return true;
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            QThread::msleep(50);
        }
    }

    // Waits until the pixel at Point of the editor window is no longer Before.
    bool WaitForChange(QPoint point, QRgb before) const {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (Pixel(point) == before) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            QThread::msleep(50);
        }
        return true;
    }

    // A control change from the panel reaches the editor's window thread in its own time; the
    // current patch that a click on its slot sends shows when it has.
    bool WaitForEditorValue(int slot, const QString& field, int value) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline) {
            if (!SelectSlot(slot))
                return false;
            if (Emulator.Show("edit")[field] == value)
                return true;
        }
        return false;
    }

    Bank EditorBank;
};

TEST_F(EmulatorEndToEnd, StartUpAndSlotSelectionPutTheEditorsPatchesIntoTheEditBuffer) {
    ASSERT_NO_FATAL_FAILURE(StartBoth({}));
    EXPECT_EQ(Emulator.Show("edit"), EmulatorProcess::Values(EditorBank[0]));

    for (int slot : {5, 11, 0}) {
        ASSERT_TRUE(SelectSlot(slot)) << slot;
        EXPECT_EQ(Emulator.Show("edit"), EmulatorProcess::Values(EditorBank[slot])) << slot;
    }

    // A program change from the panel makes C3 current as a click does, but nothing goes back:
    // the synthesizer has chosen the memory itself. Send Patch then stores the editor's C3.
    // The button of the current slot is filled, which leaves the middle of its left half.
    ASSERT_TRUE(Editor.WaitUntilSettled(10s));
    const QPoint buttonC3 = EditorProcess::SlotCentre(10) - QPoint(18, 0);
    const QRgb unselected = Pixel(buttonC3);
    const qsizetype from = Emulator.Mark();
    Emulator.Command("program C3");
    ASSERT_TRUE(WaitForChange(buttonC3, unselected)) << "the C3 button shows the new slot";
    const auto stored = RunAction(SendPatchRow, "dump stored in C3", "dump stored in C3");
    ASSERT_TRUE(stored);
    EXPECT_EQ(Emulator.Show("C3"), EmulatorProcess::Values(EditorBank[10]));
    const QStringList reply = Emulator.Lines().mid(from, *stored - from);
    EXPECT_EQ(reply, QStringList{"sent program C3, loaded into Edit Buffer"});
    EXPECT_TRUE(Editor.Running());
}

TEST_F(EmulatorEndToEnd, AKnobDraggedAndAControlTurnedOnThePanelMeetInThePatch) {
    ASSERT_NO_FATAL_FAILURE(StartBoth({}));

    // Neither knob shows a bar near its right end yet.
    ASSERT_TRUE(Editor.WaitUntilSettled(10s));
    const QPoint nearEnd(140, 7);
    const QRgb unfilled = Pixel(RegistrationKnob + nearEnd);
    ASSERT_EQ(Pixel(ToneKnob + nearEnd), unfilled);

    // The drag ends far right of the knob, which stands for the top of the range, and over
    // the third column, so that the pointer covers neither knob in the screenshots.
    const qsizetype beforeDrag = Emulator.Mark();
    Editor.Drag(RegistrationKnob + QPoint(6, 7),
                {RegistrationKnob + QPoint(50, 7), RegistrationKnob + QPoint(100, 7),
                 RegistrationKnob + QPoint(400, 7)});
    ASSERT_TRUE(Emulator.WaitForLine("CC 70 Registration 127", beforeDrag, 10s));
    // The press and the end of the drag at least; moves in between may be merged on the way.
    int steps = 0;
    for (const QString& line : Emulator.Lines().mid(beforeDrag))
        steps += line.startsWith(QLatin1String("CC 70 Registration ")) ? 1 : 0;
    EXPECT_GE(steps, 2) << "the drag leaves as it goes, not only at the release";
    EXPECT_EQ(Emulator.Show("edit")["Registration"], 127);
    ASSERT_TRUE(WaitForChange(RegistrationKnob + nearEnd, unfilled));

    Emulator.Command("cc Tone 127");
    EXPECT_TRUE(WaitForSameColour(ToneKnob + nearEnd, RegistrationKnob + nearEnd))
        << "the Tone knob shows the value from the panel";

    // What the editor sends next carries both: the patch goes into memory A1, which neither
    // control change touched.
    ASSERT_TRUE(RunAction(SendPatchRow, "dump stored in A1", "dump stored in A1"));
    Values expected = EmulatorProcess::Values(EditorBank[0]);
    expected["Registration"] = 127;
    expected["Tone"] = 127;
    EXPECT_EQ(Emulator.Show("A1"), expected);
}

TEST_F(EmulatorEndToEnd, ABankFromTheCommandLineIsSentIntoTheMemoriesAndReadBack) {
    ASSERT_NO_FATAL_FAILURE(StartBoth({}));

    ASSERT_TRUE(SendBank());

    // The panel changes the editor's A1 but not memory A1, so the read-back must undo it.
    Emulator.Command("cc Tone 5");
    ASSERT_TRUE(WaitForEditorValue(0, "Tone", 5));
    // The change has marked the bank modified, so the receive first offers to save it; the
    // message box is titled with the program's name.
    const qsizetype beforePrompt = Emulator.Mark();
    const QString prompt = ClickUntilWindow(ReceiveBankRow, "^Corvanel$");
    ASSERT_FALSE(prompt.isEmpty()) << "no save prompt";
    // No lets the receive go ahead; Escape would cancel it.
    Editor.Key(prompt, "n");
    ASSERT_TRUE(ReceivedBank(beforePrompt));
    EXPECT_EQ(Emulator.Show("edit"), EmulatorProcess::Values(EditorBank[0]));
    ASSERT_TRUE(SelectSlot(11));
    EXPECT_EQ(Emulator.Show("edit"), EmulatorProcess::Values(EditorBank[11]));

    ASSERT_TRUE(StopBoth());
    const Bank saved = ReadBank(Path("memories.cvb"));
    for (int index = 0; index < PatchCount; ++index)
        EXPECT_EQ(EmulatorProcess::Values(saved[index]), EmulatorProcess::Values(EditorBank[index]))
            << SlotName(index).toStdString();
}

TEST_F(EmulatorEndToEnd, TheEmulatorsBankIsReceivedAndSinglePatchesMoveBothWays) {
    const Bank emulatorBank = VariedBank(40);
    WriteBank(Path("emulator.cvb"), emulatorBank);
    ASSERT_NO_FATAL_FAILURE(StartBoth({"--bank", Path("emulator.cvb")}));

    ASSERT_TRUE(ReceiveBank());
    EXPECT_EQ(Emulator.Show("edit"), EmulatorProcess::Values(emulatorBank[0]));
    ASSERT_TRUE(SelectSlot(11));
    EXPECT_EQ(Emulator.Show("edit"), EmulatorProcess::Values(emulatorBank[11]));

    // The panel's Tone reaches the editor's C4 but not memory C4; the program change that starts
    // Receive Patch loads memory C4 into the edit buffer, and that is what comes back.
    Emulator.Command("cc Tone 77");
    ASSERT_TRUE(WaitForEditorValue(11, "Tone", 77));
    ASSERT_TRUE(RunAction(ReceivePatchRow, "request for Edit Buffer answered",
                          "dump stored in Edit Buffer"));
    EXPECT_EQ(Emulator.Show("edit"), EmulatorProcess::Values(emulatorBank[11]));

    const qsizetype beforeDrag = Emulator.Mark();
    Editor.Drag(RegistrationKnob + QPoint(6, 7), {RegistrationKnob + QPoint(400, 7)});
    ASSERT_TRUE(Emulator.WaitForLine("CC 70 Registration 127", beforeDrag, 10s));
    ASSERT_TRUE(RunAction(SendPatchRow, "dump stored in C4", "dump stored in C4"));

    ASSERT_TRUE(StopBoth());
    const Bank saved = ReadBank(Path("memories.cvb"));
    Values sent = EmulatorProcess::Values(emulatorBank[11]);
    sent["Registration"] = 127;
    EXPECT_EQ(EmulatorProcess::Values(saved[11]), sent);
    for (int index = 0; index < PatchCount - 1; ++index)
        EXPECT_EQ(EmulatorProcess::Values(saved[index]),
                  EmulatorProcess::Values(emulatorBank[index]))
            << SlotName(index).toStdString();
}

TEST_F(EmulatorEndToEnd, ExportAndImportGoThroughTheFileDialogs) {
    ASSERT_NO_FATAL_FAILURE(StartBoth({}));

    ASSERT_NO_FATAL_FAILURE(ChooseFile(ExportBankRow, "Export Bank", Path("bank.syx")));
    EXPECT_EQ(WaitForFile(Path("bank.syx"), DumpSize * PatchCount), BankDumps(EditorBank));

    ASSERT_NO_FATAL_FAILURE(ChooseFile(ExportPatchRow, "Export Patch", Path("patch.syx")));
    const std::vector<std::uint8_t> patch = BuildDump(EditorBank[0], EditBufferNumber, 0);
    EXPECT_EQ(WaitForFile(Path("patch.syx"), DumpSize),
              QByteArray(reinterpret_cast<const char*>(patch.data()), qsizetype(patch.size())));

    // An import ends by sending the current patch, as now imported, to the edit buffer.
    const Bank imported = VariedBank(80);
    WriteFileBytes(Path("import.syx"), BankDumps(imported));
    const qsizetype beforeImport = Emulator.Mark();
    ASSERT_NO_FATAL_FAILURE(ChooseFile(ImportRow, "Import Patch/Bank", Path("import.syx")));
    ASSERT_TRUE(Emulator.WaitForLine("dump stored in Edit Buffer", beforeImport, 20s));
    EXPECT_EQ(Emulator.Show("edit"), EmulatorProcess::Values(imported[0]));

    ASSERT_TRUE(SendBank());
    ASSERT_TRUE(StopBoth());
    const Bank saved = ReadBank(Path("memories.cvb"));
    for (int index = 0; index < PatchCount; ++index)
        EXPECT_EQ(EmulatorProcess::Values(saved[index]), EmulatorProcess::Values(imported[index]))
            << SlotName(index).toStdString();
}

// A fault of the emulator, the transfer that meets it, what the emulator says when it plays the
// fault, and how many slots of the bank the editor takes before it stops.
struct FaultCase {
    const char* Name;
    QStringList Arguments;
    int Row;
    QString FaultLine;
    int SlotsReceived;
};

void PrintTo(const FaultCase& testCase, std::ostream* out) {
    *out << testCase.Name;
}

class EmulatorFaults : public EmulatorEndToEnd, public ::testing::WithParamInterface<FaultCase> {};

// The error box's text is not visible from outside the program, so a fault is told apart by the
// box showing and by what the editor holds afterwards: Send Bank puts the editor's bank into the
// memories, which the emulator saves at the end.
TEST_P(EmulatorFaults, ShowTheErrorBoxAndKeepThePatchesFromTheFaultOn) {
    const FaultCase& testCase = GetParam();
    const Bank emulatorBank = VariedBank(40);
    WriteBank(Path("emulator.cvb"), emulatorBank);
    ASSERT_NO_FATAL_FAILURE(
        StartBoth(QStringList{"--bank", Path("emulator.cvb")} + testCase.Arguments));

    const auto fault = ClickUntil(EditorProcess::ActionCentre(testCase.Row), testCase.FaultLine);
    ASSERT_TRUE(fault);
    const QString box = Editor.WaitForWindow(ErrorBox, 30s);
    ASSERT_FALSE(box.isEmpty()) << "no error box";
    // Nothing is asked for after the slot that failed.
    EXPECT_EQ(Emulator.Lines().mid(*fault + 1).filter("request for").size(), 0);
    Editor.Key(box, QStringLiteral("Return"));
    ASSERT_TRUE(Editor.WaitUntilGone(ErrorBox, 10s));

    ASSERT_TRUE(SendBank());
    ASSERT_TRUE(StopBoth());
    const Bank saved = ReadBank(Path("memories.cvb"));
    for (int index = 0; index < PatchCount; ++index) {
        const XPatch& expected =
            index < testCase.SlotsReceived ? emulatorBank[index] : EditorBank[index];
        EXPECT_EQ(EmulatorProcess::Values(saved[index]), EmulatorProcess::Values(expected))
            << SlotName(index).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, EmulatorFaults,
    ::testing::Values(
        FaultCase{
            "Silent", {"--silent"}, ReceiveBankRow, "request for A1 not answered (silent)", 0},
        FaultCase{"BadChecksum",
                  {"--bad-checksum", "B1"},
                  ReceiveBankRow,
                  "request for B1 answered, with a bad checksum",
                  4},
        FaultCase{"Truncated",
                  {"--truncate", "B3"},
                  ReceiveBankRow,
                  "request for B3 answered, cut short",
                  6},
        FaultCase{"Foreign",
                  {"--foreign"},
                  ReceiveBankRow,
                  "request for A1 answered, after a foreign message",
                  0},
        FaultCase{"TruncatedEditBuffer",
                  {"--truncate", "edit"},
                  ReceivePatchRow,
                  "request for Edit Buffer answered, cut short",
                  0}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.Name); });

} // namespace

namespace {

// Escape during a real, slowly answered bank receive: the slots that came in keep the
// emulator's data, the others the editor's, nothing is asked for after the cancel, and the
// receive still ends by setting the synthesizer back to the current slot.
TEST_F(EmulatorEndToEnd, EscapeCancelsABankReceiveAndKeepsWhatCameIn) {
    const Bank emulatorBank = VariedBank(40);
    WriteBank(Path("emulator.cvb"), emulatorBank);
    ASSERT_NO_FATAL_FAILURE(StartBoth({"--bank", Path("emulator.cvb"), "--reply-delay", "120"}));

    const auto third = ClickUntil(EditorProcess::ActionCentre(ReceiveBankRow),
                                  QStringLiteral("request for A3 answered after 120 ms"));
    ASSERT_TRUE(third);
    Editor.Key(Editor.Window(), QStringLiteral("Escape"));
    const auto back = Emulator.WaitForLine("program A1 loaded into Edit Buffer", *third, 30s);
    ASSERT_TRUE(back) << "the receive ends as after a failure";
    ASSERT_TRUE(Emulator.WaitForLine("dump stored in Edit Buffer", *back, 10s));
    const QStringList answered = Emulator.Lines().mid(0, *back).filter(" answered after ");
    EXPECT_LT(answered.size(), PatchCount) << "the cancel came before the end";
    EXPECT_TRUE(Emulator.Lines().mid(*back).filter("request for").isEmpty())
        << "nothing is asked for after the cancel";
    EXPECT_EQ(Editor.WaitForWindow(ErrorBox, 1s), QString()) << "no error box";

    ASSERT_TRUE(SendBank());
    ASSERT_TRUE(StopBoth());
    const Bank saved = ReadBank(Path("memories.cvb"));
    // The reply of the slot asked for when the cancel came may or may not have been taken.
    const qsizetype asked = answered.size() - 1;
    for (int index = 0; index < PatchCount; ++index) {
        if (index == asked)
            continue;
        const XPatch& expected = index < asked ? emulatorBank[index] : EditorBank[index];
        EXPECT_EQ(EmulatorProcess::Values(saved[index]), EmulatorProcess::Values(expected))
            << SlotName(index).toStdString();
    }
}

} // namespace

namespace {

// The emulator comes back, its memories saved where the first run saved them, and a second
// later one click on Slot must put that slot's patch into its edit buffer: the editor's ports
// have followed it by themselves.
class EmulatorReturnEndToEnd : public EmulatorEndToEnd {
protected:
    bool FirstClickAfterTheReturnReaches(int slot) {
        Emulator.Start({QStringLiteral("--save"), Path("memories.cvb")});
        QThread::msleep(1000);
        Editor.Click(EditorProcess::SlotCentre(slot));
        const auto program = Emulator.WaitForLine(
            QStringLiteral("program %1 loaded into Edit Buffer").arg(SlotName(slot)), 0, 5s);
        return program && Emulator.WaitForLine("dump stored in Edit Buffer", *program, 10s);
    }
};

// The emulator switched off and on under the same names: the editor's ports follow it by
// themselves within a second, so the first slot click afterwards reaches it, and a control
// turned on its panel reaches the editor.
TEST_F(EmulatorReturnEndToEnd, AfterARestartUnderTheSameNames) {
    ASSERT_NO_FATAL_FAILURE(StartBoth({}));
    ASSERT_TRUE(Emulator.Finish());
    ASSERT_TRUE(FirstClickAfterTheReturnReaches(3));
    Emulator.Command("cc Tone 127");
    EXPECT_TRUE(WaitForEditorValue(3, "Tone", 127));
    EXPECT_EQ(Editor.WaitForWindow(ErrorBox, 100ms), QString()) << "no error box";
    ASSERT_TRUE(StopBoth());
}

// The server killed under both programs: the editor says so once. The emulator's clients of
// the dead server go before a server of the same name comes back, and then the editor's ports
// reconnect by themselves.
TEST_F(EmulatorReturnEndToEnd, AfterTheServerWasKilledWhichIsToldOnce) {
    ASSERT_NO_FATAL_FAILURE(StartBoth({}));
    JackServer& server = JackServerEnvironment::Server();
    server.Kill();
    const QString box = Editor.WaitForWindow(ErrorBox, 10s);
    ASSERT_FALSE(box.isEmpty()) << "the loss is told";
    Emulator.Stop();
    Editor.Key(box, QStringLiteral("Return"));
    ASSERT_TRUE(Editor.WaitUntilGone(ErrorBox, 10s));

    server.Restart();
    ASSERT_TRUE(FirstClickAfterTheReturnReaches(5));
    EXPECT_EQ(Editor.WaitForWindow(ErrorBox, 100ms), QString()) << "said once";
    const auto closing = std::chrono::steady_clock::now();
    ASSERT_TRUE(StopBoth());
    EXPECT_LT(std::chrono::steady_clock::now() - closing, 3s) << "closing does not wait";
}

} // namespace
