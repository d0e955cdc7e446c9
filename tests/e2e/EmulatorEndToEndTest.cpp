#include "EditorProcess.h"
#include "EmulatorProcess.h"
#include "TestLogs.h"
#include "VirtualDisplay.h"
#include "editor/model/ParameterTable.h"
#include "editor/model/SoundDump.h"
#include "editor/model/XSynthesizer.h"
#include "support/JackServer.h"
#include "util/FileBytes.h"
#include "util/XRegistry.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <array>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Bank = std::array<XPatch, PatchCount>;
using Values = QMap<QString, int>;

const auto* const Server = ::testing::AddGlobalTestEnvironment(new JackServerEnvironment);

// JACK keeps the first client's name and numbers the second: the emulator opens its output
// first, so the editor reads from the plain name and sends to the numbered one.
const QString EmulatorOutput = QStringLiteral("Corvanel Emulator:Corvanel Emulator");
const QString EmulatorInput = QStringLiteral("Corvanel Emulator-01:Corvanel Emulator");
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

// Twelve patches whose every value lies in its row's range and differs from slot to slot and
// from one Seed to the next.
Bank Varied(int Seed) {
    Bank Patches;
    for (int Index = 0; Index < PatchCount; ++Index) {
        ResetPatch(Patches[Index], Index);
        for (const XParameterRow& Row : ParameterTable()) {
            if (Row.Byte >= 0)
                Patches[Index].Bytes()[Row.Byte] = std::uint8_t(
                    Row.Min + (Seed + Index * 7 + Row.Byte * 3) % (Row.Max - Row.Min + 1));
        }
    }
    return Patches;
}

void WriteBank(const QString& Path, const Bank& Patches) {
    XSynthesizer Synthesizer;
    Synthesizer.PatchFile = Path;
    Synthesizer.Patches = Patches;
    Synthesizer.SaveBank();
}

Bank ReadBank(const QString& Path) {
    XSynthesizer Synthesizer;
    Synthesizer.PatchFile = Path;
    Synthesizer.LoadBank();
    return Synthesizer.Patches;
}

QByteArray BankDumps(const Bank& Patches) {
    QByteArray Bytes;
    for (int Index = 0; Index < PatchCount; ++Index) {
        const std::vector<std::uint8_t> Dump = BuildDump(Patches[Index], Index, 0);
        Bytes.append(reinterpret_cast<const char*>(Dump.data()), qsizetype(Dump.size()));
    }
    return Bytes;
}

// Waits until Path holds exactly Size bytes; a dialog writes its file some time after Enter.
QByteArray WaitForFile(const QString& Path, qsizetype Size) {
    const auto Deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < Deadline) {
        if (QFileInfo(Path).size() == Size)
            return ReadFileBytes(Path);
        QThread::msleep(50);
    }
    return QFileInfo::exists(Path) ? ReadFileBytes(Path) : QByteArray();
}

// The real editor on its own X server against the real emulator on the test's JACK server; the
// editor finds the emulator's ports by the names stored from an earlier run.
class EmulatorEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        XRegistry Registry;
        Registry.OpenKey(QStringLiteral("\\Software\\Quillvane\\Corvanel"));
        Registry.WriteGroupString("MIDI", "Input", EmulatorOutput);
        Registry.WriteGroupString("MIDI", "Output", EmulatorInput);
        Registry.WriteGroupInteger("MIDI", "SysExDelay", 20);
        EditorBank = Varied(1);
        WriteBank(Path("editor.cvb"), EditorBank);
    }

    void TearDown() override {
        if (HasFailure())
            Emulator.SaveTrace(TestLogPath("-emulator.txt"));
    }

    QString Path(const QString& Name) const { return Folder.filePath(Name); }

    // The emulator with its own arguments and the memories saved at the end, then the editor on
    // its bank file. Start-up ends once the editor has put A1 into the edit buffer.
    void StartBoth(QStringList EmulatorArguments) {
        EmulatorArguments << QStringLiteral("--save") << Path("memories.cvb");
        Emulator.Start(EmulatorArguments);
        const qsizetype From = Emulator.Mark();
        Editor.Start({Path("editor.cvb")});
        const auto Program = Emulator.WaitForLine("program A1 loaded into Edit Buffer", From, 30s);
        ASSERT_TRUE(Program);
        ASSERT_TRUE(Emulator.WaitForLine("dump stored in Edit Buffer", *Program, 10s));
    }

    // Ends the editor and then the emulator, which writes its memories to memories.cvb. In the
    // other order jackd, when it stops, waits five seconds for the editor's client to leave.
    bool StopBoth() {
        Editor.Stop();
        return Emulator.Finish();
    }

    // Clicks At until Line follows the click in the emulator's trace; a click that comes before
    // the window takes input is lost, and is repeated.
    std::optional<qsizetype> ClickUntil(QPoint At, const QString& Line) {
        const qsizetype From = Emulator.Mark();
        for (int Attempt = 0; Attempt < 10; ++Attempt) {
            Editor.Click(At);
            if (const auto Found = Emulator.WaitForLine(Line, From, 5s))
                return Found;
        }
        return std::nullopt;
    }

    // Runs the action button of Row: it has started once First is in the trace and ended once
    // Last follows, which may take a whole paced bank transfer. Returns the index of Last.
    std::optional<qsizetype> RunAction(int Row, const QString& First, const QString& Last) {
        const auto Started = ClickUntil(EditorProcess::ActionCentre(Row), First);
        return Started ? Emulator.WaitForLine(Last, *Started, 60s) : std::nullopt;
    }

    // A bank receive asks for the twelve memories from the From-th line on, changes the program
    // back to the current slot and then sends the current patch, as now received, to the edit
    // buffer.
    bool ReceivedBank(qsizetype From) {
        const auto Last = Emulator.WaitForLine("request for C4 answered", From, 60s);
        const auto Back =
            Last ? Emulator.WaitForLine("program A1 loaded into Edit Buffer", *Last, 10s)
                 : std::nullopt;
        return Back && Emulator.WaitForLine("dump stored in Edit Buffer", *Back, 10s);
    }

    bool ReceiveBank() {
        const auto Started =
            ClickUntil(EditorProcess::ActionCentre(ReceiveBankRow), "request for A1 answered");
        return Started && ReceivedBank(*Started);
    }

    // A bank send ends with a program change back to the current slot.
    bool SendBank() {
        const auto Last =
            RunAction(SendBankRow, "program A1 loaded into Edit Buffer", "dump stored in C4");
        return Last && Emulator.WaitForLine("program A1 loaded into Edit Buffer", *Last, 10s);
    }

    // Clicks a slot and waits until its patch has reached the edit buffer.
    bool SelectSlot(int Slot) {
        const auto Program =
            ClickUntil(EditorProcess::SlotCentre(Slot),
                       QStringLiteral("program %1 loaded into Edit Buffer").arg(SlotName(Slot)));
        return Program && Emulator.WaitForLine("dump stored in Edit Buffer", *Program, 10s);
    }

    // Clicks the action button of Row until a window whose name matches Pattern shows.
    QString ClickUntilWindow(int Row, const QString& Pattern) {
        for (int Attempt = 0; Attempt < 10; ++Attempt) {
            Editor.Click(EditorProcess::ActionCentre(Row));
            const QString Window = Editor.WaitForWindow(Pattern, 3s);
            if (!Window.isEmpty())
                return Window;
        }
        return QString();
    }

    // An action whose file dialog is named Title: the path is typed into the dialog's file name
    // field and confirmed with Enter, as a person would.
    void ChooseFile(int Row, const QString& Title, const QString& File) {
        const QString Dialog = ClickUntilWindow(Row, QLatin1Char('^') + Title);
        ASSERT_FALSE(Dialog.isEmpty()) << Title.toStdString();
        Editor.Key(Dialog, QStringLiteral("ctrl+a"));
        Editor.Type(Dialog, File);
        Editor.Key(Dialog, QStringLiteral("Return"));
        ASSERT_TRUE(Editor.WaitUntilGone(QLatin1Char('^') + Title, 20s));
    }

    // The colour of a pixel of the editor window as the screen shows it now.
    QRgb Pixel(QPoint Point) const { return Display.Screen().pixel(Editor.Origin() + Point); }

    // Waits until the pixel at Point of the editor window has the colour of the pixel at Like.
    bool WaitForSameColour(QPoint Point, QPoint Like) const {
        const auto Deadline = std::chrono::steady_clock::now() + 10s;
        while (true) {
            const QImage Screen = Display.Screen();
            const QPoint Origin = Editor.Origin();
            if (Screen.pixel(Origin + Point) == Screen.pixel(Origin + Like))
                return true;
            if (std::chrono::steady_clock::now() >= Deadline)
                return false;
            QThread::msleep(50);
        }
    }

    // Waits until the pixel at Point of the editor window is no longer Before.
    bool WaitForChange(QPoint Point, QRgb Before) const {
        const auto Deadline = std::chrono::steady_clock::now() + 10s;
        while (Pixel(Point) == Before) {
            if (std::chrono::steady_clock::now() >= Deadline)
                return false;
            QThread::msleep(50);
        }
        return true;
    }

    // A control change from the panel reaches the editor's window thread in its own time; the
    // current patch that a click on its slot sends shows when it has.
    bool WaitForEditorValue(int Slot, const QString& Field, int Value) {
        const auto Deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < Deadline) {
            if (!SelectSlot(Slot))
                return false;
            if (Emulator.Show("edit")[Field] == Value)
                return true;
        }
        return false;
    }

    QTemporaryDir Folder;
    Bank EditorBank;
    VirtualDisplay Display;
    EmulatorProcess Emulator;
    // Last, so that the editor goes before the emulator's ports and the display.
    EditorProcess Editor{Display};
};

TEST_F(EmulatorEndToEnd, StartUpAndSlotSelectionPutTheEditorsPatchesIntoTheEditBuffer) {
    ASSERT_NO_FATAL_FAILURE(StartBoth({}));
    EXPECT_EQ(Emulator.Show("edit"), EmulatorProcess::Values(EditorBank[0]));

    for (int Slot : {5, 11, 0}) {
        ASSERT_TRUE(SelectSlot(Slot)) << Slot;
        EXPECT_EQ(Emulator.Show("edit"), EmulatorProcess::Values(EditorBank[Slot])) << Slot;
    }

    // A program change from the panel makes C3 current as a click does, but nothing goes back:
    // the synthesizer has chosen the memory itself. Send Patch then stores the editor's C3.
    // The button of the current slot is filled, which leaves the middle of its left half.
    ASSERT_TRUE(Editor.WaitUntilSettled(10s));
    const QPoint ButtonC3 = EditorProcess::SlotCentre(10) - QPoint(18, 0);
    const QRgb Unselected = Pixel(ButtonC3);
    const qsizetype From = Emulator.Mark();
    Emulator.Command("program C3");
    ASSERT_TRUE(WaitForChange(ButtonC3, Unselected)) << "the C3 button shows the new slot";
    const auto Stored = RunAction(SendPatchRow, "dump stored in C3", "dump stored in C3");
    ASSERT_TRUE(Stored);
    EXPECT_EQ(Emulator.Show("C3"), EmulatorProcess::Values(EditorBank[10]));
    const QStringList Reply = Emulator.Lines().mid(From, *Stored - From);
    EXPECT_EQ(Reply, QStringList{"sent program C3, loaded into Edit Buffer"});
    EXPECT_TRUE(Editor.Running());
}

TEST_F(EmulatorEndToEnd, AKnobDraggedAndAControlTurnedOnThePanelMeetInThePatch) {
    ASSERT_NO_FATAL_FAILURE(StartBoth({}));

    // Neither knob shows a bar near its right end yet.
    ASSERT_TRUE(Editor.WaitUntilSettled(10s));
    const QPoint NearEnd(140, 7);
    const QRgb Unfilled = Pixel(RegistrationKnob + NearEnd);
    ASSERT_EQ(Pixel(ToneKnob + NearEnd), Unfilled);

    // The drag ends far right of the knob, which stands for the top of the range, and over
    // the third column, so that the pointer covers neither knob in the screenshots.
    const qsizetype BeforeDrag = Emulator.Mark();
    Editor.Drag(RegistrationKnob + QPoint(6, 7),
                {RegistrationKnob + QPoint(50, 7), RegistrationKnob + QPoint(100, 7),
                 RegistrationKnob + QPoint(400, 7)});
    ASSERT_TRUE(Emulator.WaitForLine("CC 70 Registration 127", BeforeDrag, 10s));
    // The press and the end of the drag at least; moves in between may be merged on the way.
    int Steps = 0;
    for (const QString& Line : Emulator.Lines().mid(BeforeDrag))
        Steps += Line.startsWith(QLatin1String("CC 70 Registration ")) ? 1 : 0;
    EXPECT_GE(Steps, 2) << "the drag leaves as it goes, not only at the release";
    EXPECT_EQ(Emulator.Show("edit")["Registration"], 127);
    ASSERT_TRUE(WaitForChange(RegistrationKnob + NearEnd, Unfilled));

    Emulator.Command("cc Tone 127");
    EXPECT_TRUE(WaitForSameColour(ToneKnob + NearEnd, RegistrationKnob + NearEnd))
        << "the Tone knob shows the value from the panel";

    // What the editor sends next carries both: the patch goes into memory A1, which neither
    // control change touched.
    ASSERT_TRUE(RunAction(SendPatchRow, "dump stored in A1", "dump stored in A1"));
    Values Expected = EmulatorProcess::Values(EditorBank[0]);
    Expected["Registration"] = 127;
    Expected["Tone"] = 127;
    EXPECT_EQ(Emulator.Show("A1"), Expected);
}

TEST_F(EmulatorEndToEnd, ABankFromTheCommandLineIsSentIntoTheMemoriesAndReadBack) {
    ASSERT_NO_FATAL_FAILURE(StartBoth({}));

    ASSERT_TRUE(SendBank());

    // The panel changes the editor's A1 but not memory A1, so the read-back must undo it.
    Emulator.Command("cc Tone 5");
    ASSERT_TRUE(WaitForEditorValue(0, "Tone", 5));
    // The change has marked the bank modified, so the receive first offers to save it; the
    // message box is titled with the program's name.
    const qsizetype BeforePrompt = Emulator.Mark();
    const QString Prompt = ClickUntilWindow(ReceiveBankRow, "^Corvanel$");
    ASSERT_FALSE(Prompt.isEmpty()) << "no save prompt";
    Editor.Key(Prompt, "Escape");
    ASSERT_TRUE(ReceivedBank(BeforePrompt));
    EXPECT_EQ(Emulator.Show("edit"), EmulatorProcess::Values(EditorBank[0]));
    ASSERT_TRUE(SelectSlot(11));
    EXPECT_EQ(Emulator.Show("edit"), EmulatorProcess::Values(EditorBank[11]));

    ASSERT_TRUE(StopBoth());
    const Bank Saved = ReadBank(Path("memories.cvb"));
    for (int Index = 0; Index < PatchCount; ++Index)
        EXPECT_EQ(EmulatorProcess::Values(Saved[Index]), EmulatorProcess::Values(EditorBank[Index]))
            << SlotName(Index).toStdString();
}

TEST_F(EmulatorEndToEnd, TheEmulatorsBankIsReceivedAndSinglePatchesMoveBothWays) {
    const Bank EmulatorBank = Varied(40);
    WriteBank(Path("emulator.cvb"), EmulatorBank);
    ASSERT_NO_FATAL_FAILURE(StartBoth({"--bank", Path("emulator.cvb")}));

    ASSERT_TRUE(ReceiveBank());
    EXPECT_EQ(Emulator.Show("edit"), EmulatorProcess::Values(EmulatorBank[0]));
    ASSERT_TRUE(SelectSlot(11));
    EXPECT_EQ(Emulator.Show("edit"), EmulatorProcess::Values(EmulatorBank[11]));

    // The panel's Tone reaches the editor's C4 but not memory C4; the program change that starts
    // Receive Patch loads memory C4 into the edit buffer, and that is what comes back.
    Emulator.Command("cc Tone 77");
    ASSERT_TRUE(WaitForEditorValue(11, "Tone", 77));
    ASSERT_TRUE(RunAction(ReceivePatchRow, "request for Edit Buffer answered",
                          "dump stored in Edit Buffer"));
    EXPECT_EQ(Emulator.Show("edit"), EmulatorProcess::Values(EmulatorBank[11]));

    const qsizetype BeforeDrag = Emulator.Mark();
    Editor.Drag(RegistrationKnob + QPoint(6, 7), {RegistrationKnob + QPoint(400, 7)});
    ASSERT_TRUE(Emulator.WaitForLine("CC 70 Registration 127", BeforeDrag, 10s));
    ASSERT_TRUE(RunAction(SendPatchRow, "dump stored in C4", "dump stored in C4"));

    ASSERT_TRUE(StopBoth());
    const Bank Saved = ReadBank(Path("memories.cvb"));
    Values Sent = EmulatorProcess::Values(EmulatorBank[11]);
    Sent["Registration"] = 127;
    EXPECT_EQ(EmulatorProcess::Values(Saved[11]), Sent);
    for (int Index = 0; Index < PatchCount - 1; ++Index)
        EXPECT_EQ(EmulatorProcess::Values(Saved[Index]),
                  EmulatorProcess::Values(EmulatorBank[Index]))
            << SlotName(Index).toStdString();
}

TEST_F(EmulatorEndToEnd, ExportAndImportGoThroughTheFileDialogs) {
    ASSERT_NO_FATAL_FAILURE(StartBoth({}));

    ASSERT_NO_FATAL_FAILURE(ChooseFile(ExportBankRow, "Export Bank", Path("bank.syx")));
    EXPECT_EQ(WaitForFile(Path("bank.syx"), DumpSize * PatchCount), BankDumps(EditorBank));

    ASSERT_NO_FATAL_FAILURE(ChooseFile(ExportPatchRow, "Export Patch", Path("patch.syx")));
    const std::vector<std::uint8_t> Patch = BuildDump(EditorBank[0], EditBufferNumber, 0);
    EXPECT_EQ(WaitForFile(Path("patch.syx"), DumpSize),
              QByteArray(reinterpret_cast<const char*>(Patch.data()), qsizetype(Patch.size())));

    // An import ends by sending the current patch, as now imported, to the edit buffer.
    const Bank Imported = Varied(80);
    WriteFileBytes(Path("import.syx"), BankDumps(Imported));
    const qsizetype BeforeImport = Emulator.Mark();
    ASSERT_NO_FATAL_FAILURE(ChooseFile(ImportRow, "Import Patch/Bank", Path("import.syx")));
    ASSERT_TRUE(Emulator.WaitForLine("dump stored in Edit Buffer", BeforeImport, 20s));
    EXPECT_EQ(Emulator.Show("edit"), EmulatorProcess::Values(Imported[0]));

    ASSERT_TRUE(SendBank());
    ASSERT_TRUE(StopBoth());
    const Bank Saved = ReadBank(Path("memories.cvb"));
    for (int Index = 0; Index < PatchCount; ++Index)
        EXPECT_EQ(EmulatorProcess::Values(Saved[Index]), EmulatorProcess::Values(Imported[Index]))
            << SlotName(Index).toStdString();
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

void PrintTo(const FaultCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

class EmulatorFaults : public EmulatorEndToEnd, public ::testing::WithParamInterface<FaultCase> {};

// The error box's text is not visible from outside the program, so a fault is told apart by the
// box showing and by what the editor holds afterwards: Send Bank puts the editor's bank into the
// memories, which the emulator saves at the end.
TEST_P(EmulatorFaults, ShowTheErrorBoxAndKeepThePatchesFromTheFaultOn) {
    const FaultCase& Case = GetParam();
    const Bank EmulatorBank = Varied(40);
    WriteBank(Path("emulator.cvb"), EmulatorBank);
    ASSERT_NO_FATAL_FAILURE(
        StartBoth(QStringList{"--bank", Path("emulator.cvb")} + Case.Arguments));

    const auto Fault = ClickUntil(EditorProcess::ActionCentre(Case.Row), Case.FaultLine);
    ASSERT_TRUE(Fault);
    const QString Box = Editor.WaitForWindow(ErrorBox, 30s);
    ASSERT_FALSE(Box.isEmpty()) << "no error box";
    // Nothing is asked for after the slot that failed.
    EXPECT_EQ(Emulator.Lines().mid(*Fault + 1).filter("request for").size(), 0);
    Editor.Key(Box, QStringLiteral("Return"));
    ASSERT_TRUE(Editor.WaitUntilGone(ErrorBox, 10s));

    ASSERT_TRUE(SendBank());
    ASSERT_TRUE(StopBoth());
    const Bank Saved = ReadBank(Path("memories.cvb"));
    for (int Index = 0; Index < PatchCount; ++Index) {
        const XPatch& Expected =
            Index < Case.SlotsReceived ? EmulatorBank[Index] : EditorBank[Index];
        EXPECT_EQ(EmulatorProcess::Values(Saved[Index]), EmulatorProcess::Values(Expected))
            << SlotName(Index).toStdString();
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
    [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace
