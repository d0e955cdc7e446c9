#pragma once

#include <QString>
#include <string>

// What the editor's command line asks for. It is read from argv before the application object
// exists, so that --help and --version need no display.
struct XEditorCommandLine {
    enum class XAction { Run, Help, Version, Refuse };
    XAction Action = XAction::Run;
    QString BankFile; // for Run; empty when none was given
    QString Error;    // for Refuse: one line that says what is wrong
};

// The first argument that is not one of Qt's own options (-platform NAME, -style NAME,
// -reverse, ...) is --help, --version, "--" followed by the bank file, or the bank file itself;
// any other argument that starts with a dash is refused. The bank file's name is decoded as
// Qt's file classes decode names. A run is refused when Qt's platform (QT_QPA_PLATFORM or
// -platform; X by default) needs a display and none is set or given with -display.
XEditorCommandLine ParseEditorCommandLine(int argc, char** argv);

std::string EditorUsage();
