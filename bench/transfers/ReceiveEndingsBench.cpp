// Runs many bank receives of the real editor window against corvanel-emu on a JACK server of its
// own, and counts how each one ended as the emulator heard it: a good ending is the program
// change back to the current slot followed by that patch for the edit buffer, once each.
//
//     receive_endings_bench [RECEIVES [SYSEX_DELAY]]     (defaults 1000 and 20)

#include "editor/TEditorForm.h"
#include "editor/XTransferController.h"
#include "editor/XEditorMidi.h"
#include "model/XSynthesizer.h"
#include "support/JackServer.h"
#include "support/ProgramProcess.h"
#include "support/ScriptedModal.h"

#include <QApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <map>
#include <vector>

namespace {

using namespace std::chrono_literals;

// JACK names the emulator's output with its plain client name and its input, opened second,
// with a number.
const QString EmulatorOutput = QStringLiteral("Corvanel Emulator:Corvanel Emulator");
const QString EmulatorInput = QStringLiteral("Corvanel Emulator-01:Corvanel Emulator");
const QStringList GoodEnding{QStringLiteral("program A1 loaded into Edit Buffer"),
                             QStringLiteral("dump stored in Edit Buffer")};

void Choose(TEditorForm& form, XDeviceSetting port, const QString& name, std::int32_t& setting) {
    const QStringList choices = form.Midi().Choices(port);
    setting = std::int32_t(choices.indexOf(name));
    if (setting <= 0)
        throw std::runtime_error("no MIDI device " + name.toStdString());
    form.Midi().Choose(port, setting);
}

// What the emulator heard after each receive's last request, each receive's lines running from
// its mark to the next one's.
std::map<QString, int> CountEndings(const QStringList& lines, const std::vector<qsizetype>& marks) {
    std::map<QString, int> endings;
    for (std::size_t receive = 0; receive < marks.size(); ++receive) {
        const qsizetype end = receive + 1 < marks.size() ? marks[receive + 1] : lines.size();
        QStringList heard = lines.mid(marks[receive], end - marks[receive]);
        for (qsizetype index = heard.size() - 1; index >= 0; --index) {
            if (heard[index].startsWith(QLatin1String("request for "))) {
                heard = heard.mid(index + 1);
                break;
            }
        }
        ++endings[heard.join(QStringLiteral(" | "))];
    }
    return endings;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const int receives = arguments.value(1, QStringLiteral("1000")).toInt();
    const int delay = arguments.value(2, QStringLiteral("20")).toInt();

    JackServer server({.PeriodFrames = 128});
    server.MakeDefault();
    ProgramProcess emulator(QStringLiteral("tools/corvanel-emu"));
    emulator.Start({});
    if (!emulator.WaitForLine(
            [](const QString& line) {
                return line.startsWith(QLatin1String("Corvanel Emulator ready"));
            },
            0, 20s))
        throw std::runtime_error("corvanel-emu does not get ready");

    QTemporaryDir folder;
    XSynthesizer bank;
    bank.PatchFile = folder.filePath(QStringLiteral("bank.cvb"));
    bank.SaveBank();
    ScriptedModal dialogs;
    TEditorForm form(nullptr, {QStringLiteral("corvanel"), bank.PatchFile});
    XSynthesizer& synthesizer = form.Synthesizer();
    synthesizer.SysExDelay = delay;
    Choose(form, XDeviceSetting::Input, EmulatorOutput, synthesizer.Input);
    Choose(form, XDeviceSetting::Output, EmulatorInput, synthesizer.Output);

    std::vector<qsizetype> marks;
    const auto start = std::chrono::steady_clock::now();
    for (int receive = 0; receive < receives; ++receive) {
        const qsizetype mark = emulator.Mark();
        marks.push_back(mark);
        form.Transfers().ReceiveBank();
        // The ending reaches the emulator within a few cycles, or later on a loaded machine; a
        // bad one is counted all the same.
        emulator.WaitForLine(GoodEnding.back(), mark, 10s);
        synthesizer.Modified = false;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    QCoreApplication::processEvents();

    const std::map<QString, int> endings = CountEndings(emulator.Lines(), marks);
    int good = 0;
    for (const auto& [ending, count] : endings) {
        if (ending == GoodEnding.join(QStringLiteral(" | ")))
            good = count;
        std::printf("%5d x  %s\n", count, qPrintable(ending.isEmpty() ? "(nothing)" : ending));
    }
    std::printf("%d of %d receives ended with one program change and the dump "
                "(SysEx Delay %d ms, %.1f s, %.0f ms each)\n",
                good, receives, delay, seconds, 1000 * seconds / receives);
    // A receive that stopped at a slot still ends with the program change and the dump.
    std::map<QString, int> errors;
    for (const QString& text : dialogs.ErrorBoxes)
        ++errors[text.section(QLatin1Char('\n'), 0, 0)];
    for (const auto& [error, count] : errors)
        std::printf("%5d x  error box \"%s\"\n", count, qPrintable(error));
    return good == receives ? 0 : 1;
}
