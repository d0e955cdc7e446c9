// Runs many bank receives of the real editor window against corvanel-emu on a JACK server of its
// own, and counts how each one ended as the emulator heard it: a good ending is the program
// change back to the current slot followed by that patch for the edit buffer, once each. Some
// receives are cancelled by Escape, at different steps, in the wait after a program change or in
// the look for a reply; during some, the library's audition ends or a learned controller's dump
// falls due. Nothing but the receive's own messages may reach the emulator from its first
// request to its ending.
//
//     receive_endings_bench [RECEIVES [SYSEX_DELAY]]     (defaults 1000 and 20)

#include "controllerswindow/TControllersForm.h"
#include "editor/TControllerDesk.h"
#include "editor/TEditorForm.h"
#include "editor/XTransferSession.h"
#include "editor/XTransferController.h"
#include "editor/XEditorMidi.h"
#include "interface/params/XParamSlider.h"
#include "librarywindow/TLibraryForm.h"
#include "midi/MidiSystemChoice.h"
#include "model/XSynthesizer.h"
#include "msgbox/TMsgBox.h"
#include "support/JackServer.h"
#include "support/ProgramProcess.h"
#include "support/ScriptedModal.h"
#include "util/Clock.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <utility>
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

// The system clock, with a look at every sleep of the window thread: the receive's waits and
// its looks for a reply.
class XWatchedClock : public SystemClock {
public:
    void Sleep(int milliseconds) override {
        SystemClock::Sleep(milliseconds);
        if (OnSleep && QThread::currentThread() == qApp->thread())
            OnSleep(milliseconds);
    }
    std::function<void(int milliseconds)> OnSleep;
};

bool IsProgramChange(const QString& line) {
    return line.startsWith(QLatin1String("program ")) && line.endsWith(QLatin1String("Edit Buffer"));
}

bool IsRequest(const QString& line) {
    return line.startsWith(QLatin1String("request for "));
}

// What the emulator heard from a receive's first request on, each receive's lines running from
// its start to where the next one's arming begins: what came after the last request (without
// the program change of a step cancelled in its wait), and before it anything that was not the
// receive's own.
std::map<QString, int> CountEndings(const QStringList& lines,
                                    const std::vector<std::pair<qsizetype, qsizetype>>& spans) {
    std::map<QString, int> endings;
    for (std::size_t receive = 0; receive < spans.size(); ++receive) {
        const auto [start, end] = spans[receive];
        const QStringList heard = lines.mid(start, end - start);
        qsizetype first = heard.size();
        qsizetype last = -1;
        for (qsizetype index = 0; index < heard.size(); ++index) {
            if (IsRequest(heard[index])) {
                first = std::min(first, index);
                last = index;
            }
        }
        QStringList stray;
        for (qsizetype index = first; index < last; ++index) {
            if (!IsRequest(heard[index]) && !IsProgramChange(heard[index]))
                stray << heard[index];
        }
        QStringList ending = heard.mid(last + 1);
        if (ending.size() > 2 && IsProgramChange(ending[0]) && ending[0] != GoodEnding.front())
            ending.removeFirst();
        QString text = ending.join(QStringLiteral(" | "));
        if (!stray.isEmpty())
            text = QStringLiteral("sent during the receive: ") + stray.join(QStringLiteral(" | ")) +
                   QStringLiteral("; ending: ") + text;
        ++endings[text];
    }
    return endings;
}

void PressEscape() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* box = dynamic_cast<TMsgBox*>(window); box && box->isVisible()) {
            box->activateWindow();
            QTest::keyClick(box, Qt::Key_Escape);
        }
    }
}

XParamSlider& Knob(TEditorForm& form, const QString& name) {
    for (IParam* param : form.Binders()) {
        if (auto* found = dynamic_cast<XParamSlider*>(param); found && found->objectName() == name)
            return *found;
    }
    throw std::runtime_error("no row " + name.toStdString());
}

// What one receive of the run does besides receiving.
struct XReceivePlan {
    int CancelStep = -1;       // the step whose wait or look for a reply Escape ends, or -1
    bool CancelInPoll = false; // in the look for the reply rather than in the wait
    bool Audition = false;     // a library audition runs and ends during the receive
    bool Controller = false;   // a controller's spaced dump falls due during it
};

// Every fourth receive is left alone; the others are cancelled at steps A2 to C4 in turn, in the
// wait or in the look for the reply; every third has an audition and every fifth a controller.
// A1 is the current slot, so no step cancelled is its own.
XReceivePlan PlanOf(int receive) {
    XReceivePlan plan;
    if (receive % 4 != 0) {
        plan.CancelStep = 1 + (receive / 4) % (PatchCount - 1);
        plan.CancelInPoll = receive % 4 == 3;
    }
    plan.Audition = receive % 3 == 1;
    plan.Controller = receive % 5 == 2;
    return plan;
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

    auto clock = std::make_shared<XWatchedClock>();
    const ScopedClock installed(clock);
    QTemporaryDir folder;
    XSynthesizer bank;
    bank.PatchFile = folder.filePath(QStringLiteral("bank.cvb"));
    bank.SaveBank();
    ScriptedModal dialogs;
    TEditorForm form(ChooseMidiService().Service, nullptr,
                     {QStringLiteral("corvanel"), bank.PatchFile});
    XSynthesizer& synthesizer = form.Synthesizer();
    synthesizer.SysExDelay = delay;
    Choose(form, XDeviceSetting::Input, EmulatorOutput, synthesizer.Input);
    Choose(form, XDeviceSetting::Output, EmulatorInput, synthesizer.Output);

    form.SetLibraryDatabasePath(folder.filePath(QStringLiteral("library.sqlite")));
    // SplitKey sends no control change of its own: a controller moves it in dumps, spaced.
    TControllerDesk& desk = form.Controllers();
    QTest::mouseClick(&form.OpenControllers().LearnButton(), Qt::LeftButton);
    QTest::mouseClick(&Knob(form, QStringLiteral("SplitKey")).Knob(), Qt::LeftButton);
    desk.Receive(0, 21, 1);
    form.OpenControllers().close();
    TLibraryForm& library = form.OpenLibrary();
    library.close();
    XPatch audition;
    ResetPatch(audition, 7);

    std::vector<std::pair<qsizetype, qsizetype>> spans;
    int escapes = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int receive = 0; receive < receives; ++receive) {
        const XReceivePlan plan = PlanOf(receive);
        // What the arming sends is heard before the receive starts; the controller's second
        // dump waits for its spacing, which ends during the receive's first wait.
        qsizetype armed = emulator.Mark();
        if (!spans.empty())
            spans.back().second = armed;
        if (plan.Audition) {
            library.show();
            library.OnAudition(audition);
        }
        if (plan.Controller) {
            desk.Receive(0, 21, 30 + receive % 50);
            desk.Receive(0, 21, 31 + receive % 50);
        }
        for (int dump = 0; dump < int(plan.Audition) + int(plan.Controller); ++dump)
            armed = emulator.WaitForLine(GoodEnding.back(), armed, 10s).value_or(armed) + 1;
        synthesizer.Modified = false;
        int waits = 0;
        int looks = 0;
        clock->OnSleep = [&](int milliseconds) {
            if (milliseconds == delay) {
                ++waits;
                looks = 0;
            } else if (milliseconds == XTransferSession::PollMilliseconds) {
                ++looks;
            }
            if (plan.Audition && waits == 2 && library.isVisible())
                library.close();
            const bool atStep = waits == plan.CancelStep + 1;
            if (atStep && (plan.CancelInPoll ? looks == 1 : looks == 0)) {
                PressEscape();
                ++escapes;
            }
        };
        const qsizetype mark = emulator.Mark();
        spans.emplace_back(mark, mark);
        form.Transfers().ReceiveBank();
        clock->OnSleep = nullptr;
        // The ending reaches the emulator within a few cycles, or later on a loaded machine; a
        // bad one is counted all the same.
        emulator.WaitForLine(GoodEnding.back(), mark, 10s);
        synthesizer.Modified = false;
        // A send held for the receive's end would leave now, and be heard as part of it.
        QTest::qWait(2 * TControllerDesk::DumpSpacingMilliseconds);
        emulator.WaitForLine([](const QString&) { return false; }, emulator.Mark(), 20ms);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    QCoreApplication::processEvents();

    spans.back().second = emulator.Mark();
    const std::map<QString, int> endings = CountEndings(emulator.Lines(), spans);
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
    for (const QString& question : dialogs.Questions)
        std::printf("        asked \"%s\"\n", qPrintable(question));
    int audited = 0;
    int controlled = 0;
    for (int receive = 0; receive < receives; ++receive) {
        audited += PlanOf(receive).Audition;
        controlled += PlanOf(receive).Controller;
    }
    std::printf("%5d x  cancelled by Escape, %d with an audition ending, %d with a controller's "
                "dump due\n",
                escapes, audited, controlled);
    return good == receives ? 0 : 1;
}
