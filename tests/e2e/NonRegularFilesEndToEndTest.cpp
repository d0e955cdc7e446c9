#include "SessionBus.h"
#include "VirtualDisplay.h"
#include "support/ProgramProcess.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The message boxes are titled with the program's name.
const QString ProgramWindow = QStringLiteral("^Corvanel$");

// Names that a reader used to wait on for ever: a FIFO nobody writes, and a link to a device
// that never ends, each under both extensions.
class SpecialFilesEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"fifo.cvb", "fifo.syx"})
            ASSERT_EQ(mkfifo(QFile::encodeName(Path(name)).constData(), 0600), 0);
        for (const char* name : {"zero.cvb", "zero.syx"})
            ASSERT_EQ(symlink("/dev/zero", QFile::encodeName(Path(name)).constData()), 0);
    }

    QString Path(const char* name) const { return Folder.filePath(QLatin1String(name)); }

    QTemporaryDir Folder;
};

// The first visible window whose name matches Pattern, once one shows while Program runs;
// empty when none does within a generous deadline.
QString WaitForWindow(const VirtualDisplay& display, const QString& pattern,
                      const ProgramProcess& program) {
    const auto deadline = Clock::now() + 30s;
    while (program.Running() && Clock::now() < deadline) {
        const QStringList found = display.FindWindows(pattern);
        if (!found.isEmpty())
            return found.first();
        QThread::msleep(20);
    }
    return {};
}

struct Call {
    const char* Program;
    QStringList Arguments; // "%1" stands for the special file
};

} // namespace

TEST_F(SpecialFilesEndToEnd, TheToolAndTheEmulatorEndAtOnceWithOneLineNamingTheFile) {
    const Call calls[] = {
        {"tools/corvanel-tool", {"show", "%1"}},
        {"tools/corvanel-tool", {"show", "--raw", "%1"}},
        {"tools/corvanel-tool", {"convert", "%1", "out.syx"}},
        {"tools/corvanel-tool", {"convert", "%1", "out.cvb", "--keep-partial"}},
        {"tools/corvanel-tool", {"diff", "%1", "%1"}},
        {"tools/corvanel-tool", {"diff", "%1:A1", "%1:B2"}},
        {"tools/corvanel-emu", {"--no-input", "--bank", "%1"}},
    };
    for (const char* name : {"fifo.cvb", "fifo.syx", "zero.cvb", "zero.syx"}) {
        for (const Call& call : calls) {
            QStringList arguments;
            for (const QString& argument : call.Arguments)
                arguments << QString(argument).replace(QStringLiteral("%1"), Path(name));
            SCOPED_TRACE(
                QStringLiteral("%1 %2").arg(call.Program, arguments.join(' ')).toStdString());
            ProgramProcess program(QLatin1String(call.Program));
            program.SetWorkingDirectory(Folder.path());
            const auto started = Clock::now();
            program.Start(arguments,
                          {{QStringLiteral("CORVANEL_MIDI_API"), QStringLiteral("none")}});
            EXPECT_EQ(program.WaitForExit(10s), 2);
            EXPECT_LT(Clock::now() - started, 1s);
            const QString error = QString::fromUtf8(program.ErrorOutput());
            EXPECT_EQ(error.count('\n'), 1) << error.toStdString();
            EXPECT_TRUE(error.contains(Path(name) + QStringLiteral("\". It is a ")))
                << error.toStdString();
            EXPECT_FALSE(QFileInfo::exists(Folder.filePath(QStringLiteral("out.syx"))));
            EXPECT_FALSE(QFileInfo::exists(Folder.filePath(QStringLiteral("out.cvb"))));
        }
    }
}

// The bank named on the command line is refused in the message box before the window shows;
// after it the window comes up with the default bank.
TEST_F(SpecialFilesEndToEnd, TheEditorSaysSoOnceAtStartAndComesUp) {
    for (const char* name : {"fifo.cvb", "zero.syx"}) {
        SCOPED_TRACE(name);
        // A bus and a display for each run: an editor ended by a signal leaves the accessibility
        // bus of its session waiting on it, which the next one would wait behind.
        VirtualDisplay display;
        SessionBus bus;
        ProgramProcess editor(QStringLiteral("src/app/corvanel"));
        std::map<QString, QString> environment = bus.Environment();
        environment[QStringLiteral("DISPLAY")] = display.Name();
        environment[QStringLiteral("QT_QPA_PLATFORM")] = QStringLiteral("xcb");
        environment[QStringLiteral("CORVANEL_MIDI_API")] = QStringLiteral("none");
        const auto started = Clock::now();
        editor.Start({Path(name)}, environment);
        const QString box = WaitForWindow(display, ProgramWindow, editor);
        ASSERT_FALSE(box.isEmpty()) << "no message box";
        RecordProperty(name, std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                Clock::now() - started)
                                                .count()));
        const QStringList read =
            bus.RunPython(QStringLiteral("StartErrorProbe.py"), display.Name(), 30s);
        ASSERT_FALSE(read.isEmpty());
        EXPECT_TRUE(read[0].startsWith(QStringLiteral("text Cannot open file \"") + Path(name) +
                                       QStringLiteral("\". It is a ")))
            << read[0].toStdString();

        // The box as it stands once the screen reader has read it.
        const QString shown = WaitForWindow(display, ProgramWindow, editor);
        display.Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), shown});
        display.Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        EXPECT_FALSE(WaitForWindow(display, QStringLiteral("^Corvanel Editor by Quillvane"), editor)
                         .isEmpty())
            << "the window does not come up";
        editor.Stop();
    }
}
