#include <QProcess>
#include <gtest/gtest.h>

namespace {

struct EditorRun {
    int ExitCode = -1;
    QString Out;
    QString Err;
};

// The editor with no display at all and the X platform asked for, so that a run that made a
// window, or only the application object, would fail instead of answering.
EditorRun RunWithoutDisplay(const QString& program, const QStringList& arguments) {
    QProcess editor;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("EDITOR", CORVANEL_BINARY_DIR "/src/app/corvanel");
    editor.setProcessEnvironment(environment);
    editor.start(program, arguments);
    EXPECT_TRUE(editor.waitForFinished(10000)) << arguments.join(' ').toStdString();
    return {editor.exitStatus() == QProcess::NormalExit ? editor.exitCode() : -1,
            QString::fromUtf8(editor.readAllStandardOutput()),
            QString::fromUtf8(editor.readAllStandardError())};
}

EditorRun RunWithoutDisplay(const QStringList& arguments) {
    return RunWithoutDisplay(CORVANEL_BINARY_DIR "/src/app/corvanel", arguments);
}

} // namespace

TEST(EditorCommandLine, HelpAndVersionAnswerWithoutADisplay) {
    for (const QStringList& arguments :
         {QStringList{"--help"}, QStringList{"-platform", "xcb", "--help"},
          QStringList{"--help", "bank.cvb"}}) {
        const EditorRun help = RunWithoutDisplay(arguments);
        EXPECT_EQ(help.ExitCode, 0) << help.Err.toStdString();
        EXPECT_TRUE(help.Out.startsWith("Usage: corvanel [BANK-FILE]\n")) << help.Out.toStdString();
        EXPECT_TRUE(help.Out.contains("--version"));
        EXPECT_EQ(help.Err, QString());
    }

    const EditorRun version = RunWithoutDisplay({"--version"});
    EXPECT_EQ(version.ExitCode, 0) << version.Err.toStdString();
    EXPECT_TRUE(version.Out.startsWith("Corvanel Editor 0.9.0\nQt 6."))
        << version.Out.toStdString();
    EXPECT_TRUE(version.Out.contains("\nRtMidi ")) << version.Out.toStdString();
    EXPECT_TRUE(version.Out.contains("\nMIDI systems: ")) << version.Out.toStdString();
}

TEST(EditorCommandLine, UnknownOptionsAndUnusableNamesGetOneLineAndStatus2) {
    struct Case {
        QStringList Arguments;
        const char* Err;
    };
    const Case cases[] = {
        {{"--frob"}, "corvanel: unknown option --frob (see corvanel --help)\n"},
        {{"-x", "bank.cvb"}, "corvanel: unknown option -x (see corvanel --help)\n"},
        {{"-reverse", "--frob"}, "corvanel: unknown option --frob (see corvanel --help)\n"},
        // Qt would abort a window without a display.
        {{},
         "corvanel: no display to show the window on: neither DISPLAY nor WAYLAND_DISPLAY "
         "is set\n"},
        {{"bank.cvb"},
         "corvanel: no display to show the window on: neither DISPLAY nor "
         "WAYLAND_DISPLAY is set\n"},
        {{"-platform", "wayland", "bank.cvb"},
         "corvanel: no display to show the window on: "
         "neither DISPLAY nor WAYLAND_DISPLAY is set\n"},
    };
    for (const Case& each : cases) {
        const EditorRun result = RunWithoutDisplay(each.Arguments);
        EXPECT_EQ(result.ExitCode, 2) << each.Arguments.join(' ').toStdString();
        EXPECT_EQ(result.Err, each.Err);
        EXPECT_EQ(result.Out, QString());
    }

    // A name that is not UTF-8 could not be saved under the same name: refused, not opened as
    // another file. QProcess passes text only, so the shell spells the bytes.
    const EditorRun latin =
        RunWithoutDisplay("/bin/sh", {"-c", "exec \"$EDITOR\" \"$(printf 'caf\\351.cvb')\""});
    EXPECT_EQ(latin.ExitCode, 2);
    EXPECT_TRUE(latin.Err.startsWith("corvanel: the file name \"caf\\xE9.cvb\" is not UTF-8"))
        << latin.Err.toStdString();
    EXPECT_EQ(latin.Err.count('\n'), 1);
}
