/*
 * Stores the device names and settings before either program runs, then starts the emulator ahead
 * of the editor and follows the editor's actions through the emulator's trace, searching from a
 * mark taken before each action.
 */
#include "EditorAndEmulator.h"

#include "StoredDevices.h"
#include "TestLogs.h"
#include "util/XRegistry.h"

using namespace std::chrono_literals;

void EditorAndEmulator::SetUp() {
    StoreDevices(EmulatorProcess::OutputPort, EmulatorProcess::InputPort);
    XRegistry registry;
    registry.OpenKey(QStringLiteral("\\Software\\Quillvane\\Corvanel"));
    registry.WriteGroupInteger("MIDI", "SysExDelay", 20);
}

// The editor ends first: the other way round jackd, when it stops, waits five seconds for the
// editor's client to leave.
void EditorAndEmulator::TearDown() {
    if (HasFailure())
        Emulator.SaveOutput(TestLogPath("-emulator.txt"));
    Editor.Stop();
    Emulator.Finish();
}

void EditorAndEmulator::StartBoth(const QStringList& emulatorArguments,
                                  std::map<QString, QString> environment) {
    Emulator.Start(emulatorArguments);
    const qsizetype from = Emulator.Mark();
    Editor.Start({Path("editor.cvb")}, std::move(environment));
    const auto program = Emulator.WaitForLine("program A1 loaded into Edit Buffer", from, 30s);
    // A fatal assertion leaves only this function, so a caller has to check for failure itself;
    // here it also guards the dereference of program below.
    ASSERT_TRUE(program);
    ASSERT_TRUE(Emulator.WaitForLine("dump stored in Edit Buffer", *program, 10s));
}

std::optional<qsizetype> EditorAndEmulator::ClickUntil(QPoint at, const QString& line) {
    // Marked once, before the first click, so a line that arrives after its own 5 s wait still
    // counts in a later attempt; ten attempts wait at most about 50 s.
    const qsizetype from = Emulator.Mark();
    for (int attempt = 0; attempt < 10; ++attempt) {
        Editor.Click(at);
        if (const auto found = Emulator.WaitForLine(line, from, 5s))
            return found;
    }
    return std::nullopt;
}
