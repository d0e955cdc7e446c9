#include "EditorProcess.h"
#include "EmulatorProcess.h"
#include "TestLogs.h"
#include "VirtualDisplay.h"
#include "model/XPatch.h"
#include "support/JackServer.h"
#include "util/XRegistry.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

const auto* const Server = ::testing::AddGlobalTestEnvironment(new JackServerEnvironment);

constexpr int ReceiveBankRow = 2;
constexpr int SendBankRow = 3;
constexpr int ReceivePatchRow = 4;
constexpr int SendPatchRow = 5;
const QPoint RegistrationKnob{4, 54};

// The README's "Trying it without the synthesizer" section.
QString WalkThrough() {
    QFile file(QStringLiteral(CORVANEL_SOURCE_DIR "/README.md"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QString text = QString::fromUtf8(file.readAll());
    const qsizetype start = text.indexOf(QLatin1String("## Trying it without the synthesizer"));
    const qsizetype end = text.indexOf(QLatin1String("\n## "), start + 1);
    return start < 0 ? QString() : text.mid(start, end - start);
}

QStringList Quoted(const QString& text) {
    QStringList quoted;
    static const QRegularExpression code(QStringLiteral("`([^`]+)`"));
    for (const auto& match : code.globalMatch(text))
        quoted << match.captured(1);
    return quoted;
}

// One bullet of step 4: what a person does and the lines the emulator prints for it.
struct XStep {
    QString Action;
    QStringList Lines;
};

std::vector<XStep> Steps(const QString& walkThrough) {
    const qsizetype start = walkThrough.indexOf(QLatin1String("4. **Patches both ways.**"));
    const qsizetype end = walkThrough.indexOf(QLatin1String("\n\n"), start);
    std::vector<XStep> steps;
    for (const QString& bullet :
         walkThrough.mid(start, end - start).split(QLatin1String("\n   - ")).mid(1)) {
        const QString flat = bullet.simplified();
        const qsizetype colon = flat.indexOf(QLatin1Char(':'));
        steps.push_back({flat.left(colon), Quoted(flat.mid(colon + 1))});
    }
    return steps;
}

// The README's port names under JACK: the editor's input, then its output.
QStringList JackPorts(const QString& walkThrough) {
    QStringList ports;
    static const QRegularExpression port(QStringLiteral("^Corvanel Emulator(-01)?:"));
    for (const QString& quoted : Quoted(walkThrough))
        if (port.match(quoted).hasMatch() && !ports.contains(quoted))
            ports << quoted;
    return ports;
}

// The README's steps in the emulator's terminal, done with the real programs: every line it
// quotes must come out, in its order, after the action it names.
class ReadmeWalkThrough : public ::testing::Test {
protected:
    void TearDown() override {
        if (HasFailure())
            Emulator.SaveOutput(TestLogPath("-emulator.txt"));
    }

    // Does the action and waits until each of Lines has followed it, in order. A knob's value
    // is the person's, so the number that ends a line of a drag may be any.
    void Expect(const XStep& step, const std::function<void()>& action) {
        const qsizetype from = Emulator.Mark();
        action();
        qsizetype at = from;
        for (const QString& line : step.Lines) {
            QString pattern = QRegularExpression::escape(line);
            if (step.Action.contains(QLatin1String("drag")))
                pattern.replace(QRegularExpression(QStringLiteral("\\d+$")),
                                QStringLiteral("\\d+"));
            const QRegularExpression wanted(QLatin1Char('^') + pattern + QLatin1Char('$'));
            const auto found = Emulator.WaitForLine(
                [&](const QString& traced) { return wanted.match(traced).hasMatch(); }, at, 60s);
            ASSERT_TRUE(found) << step.Action.toStdString() << ": no line " << line.toStdString()
                               << "; the emulator printed:\n"
                               << Emulator.Lines().mid(from).join(QLatin1Char('\n')).toStdString();
            at = *found + 1;
        }
    }

    QTemporaryDir Folder;
    VirtualDisplay Display;
    EmulatorProcess Emulator;
    EditorProcess Editor{Display};
};

TEST_F(ReadmeWalkThrough, EveryQuotedLineIsWhatTheProgramsPrint) {
    const QString walkThrough = WalkThrough();
    ASSERT_FALSE(walkThrough.isEmpty());
    const QStringList ports = JackPorts(walkThrough);
    ASSERT_EQ(ports.size(), 2) << ports.join(QLatin1String(", ")).toStdString();
    const std::vector<XStep> steps = Steps(walkThrough);
    ASSERT_FALSE(steps.empty());

    // Step 2 as written, with the example bank copied so that nothing is written beside it.
    const QString bank = Folder.filePath(QStringLiteral("factory.cvb"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(CORVANEL_SOURCE_DIR "/examples/factory.cvb"), bank));
    const QString saved = Folder.filePath(QStringLiteral("emulated.cvb"));
    Emulator.Start({QStringLiteral("--bank"), bank, QStringLiteral("--save"), saved});
    ASSERT_FALSE(Emulator.Lines().isEmpty());
    const QString ready = Emulator.Lines().first();
    EXPECT_TRUE(Quoted(walkThrough).contains(ready)) << ready.toStdString();

    // Step 3: the editor finds the emulator by the port names the README gives, as it would
    // after a person picked them.
    XRegistry registry;
    registry.OpenKey(QStringLiteral("\\Software\\Quillvane\\Corvanel"));
    registry.WriteGroupString("MIDI", "Input", ports[0]);
    registry.WriteGroupString("MIDI", "Output", ports[1]);
    registry.WriteGroupInteger("MIDI", "SysExDelay", 20);
    const qsizetype beforeEditor = Emulator.Mark();
    Editor.Start({bank});
    ASSERT_TRUE(Emulator.WaitForLine("dump stored in Edit Buffer", beforeEditor, 30s))
        << "the editor did not reach the emulator by the README's port names";

    // Step 4, the drag last: it changes the bank, and Receive Bank would first offer to save it.
    const auto clickAction = [this](int row) {
        return [this, row] { Editor.Click(EditorProcess::ActionCentre(row)); };
    };
    std::vector<const XStep*> ordered;
    for (const XStep& step : steps)
        if (!step.Action.contains(QLatin1String("drag")))
            ordered.push_back(&step);
    for (const XStep& step : steps)
        if (step.Action.contains(QLatin1String("drag")))
            ordered.push_back(&step);
    ASSERT_TRUE(Editor.WaitUntilSettled(10s));
    for (const XStep* step : ordered) {
        const QString& action = step->Action;
        static const QRegularExpression slot(QStringLiteral("slot button ([A-C][1-4])"));
        if (const auto match = slot.match(action); match.hasMatch()) {
            int index = 0;
            while (index < PatchCount && SlotName(index) != match.captured(1))
                ++index;
            ASSERT_NO_FATAL_FAILURE(
                Expect(*step, [&] { Editor.Click(EditorProcess::SlotCentre(index)); }));
        } else if (action == QLatin1String("\"Receive Bank\"")) {
            ASSERT_NO_FATAL_FAILURE(Expect(*step, clickAction(ReceiveBankRow)));
        } else if (action == QLatin1String("\"Receive Patch\"")) {
            ASSERT_NO_FATAL_FAILURE(Expect(*step, clickAction(ReceivePatchRow)));
        } else if (action == QLatin1String("\"Send Patch\"")) {
            ASSERT_NO_FATAL_FAILURE(Expect(*step, clickAction(SendPatchRow)));
        } else if (action == QLatin1String("\"Send Bank\"")) {
            ASSERT_NO_FATAL_FAILURE(Expect(*step, clickAction(SendBankRow)));
        } else if (action == QLatin1String("drag a knob")) {
            ASSERT_NO_FATAL_FAILURE(Expect(*step, [&] {
                Editor.Drag(RegistrationKnob + QPoint(6, 7),
                            {RegistrationKnob + QPoint(50, 7), RegistrationKnob + QPoint(90, 7)});
            }));
        } else {
            FAIL() << "the README's step 4 names an action this test does not know: "
                   << action.toStdString();
        }
    }

    // The panel commands of step 4 are taken as they are written.
    const QString panel =
        walkThrough.section(QLatin1String("From the panel the other way round"), 1)
            .section(QLatin1String("\n\n"), 0, 0);
    for (const QString& command : Quoted(panel)) {
        const qsizetype from = Emulator.Mark();
        Emulator.Command(command);
        const auto reply = Emulator.WaitForLine([](const QString&) { return true; }, from, 10s);
        ASSERT_TRUE(reply) << command.toStdString() << " got no answer";
        static const QRegularExpression refused(QStringLiteral("^(unknown command|\\w+ takes )"));
        EXPECT_FALSE(refused.match(Emulator.Lines()[*reply]).hasMatch())
            << command.toStdString() << ": " << Emulator.Lines()[*reply].toStdString();
    }

    // Step 5: the end writes the memories, and corvanel-tool show lists them.
    Editor.Stop();
    ASSERT_TRUE(Emulator.Finish());
    ASSERT_TRUE(walkThrough.contains(QLatin1String("build/tools/corvanel-tool show")));
    QProcess tool;
    tool.start(QStringLiteral(CORVANEL_BINARY_DIR "/tools/corvanel-tool"),
               {QStringLiteral("show"), saved});
    ASSERT_TRUE(tool.waitForFinished(10000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    EXPECT_TRUE(tool.readAllStandardOutput().contains("C4"));
}

} // namespace
