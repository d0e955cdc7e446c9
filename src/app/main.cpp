#include "CommandLine.h"
#include "calculator/OpenCalculator.h"
#include "calculator/TAccessibleCalcLabel.h"
#include "editor/TEditorForm.h"
#include "interface/access/AccessFactory.h"
#include "interface/services/ErrorGuard.h"
#include "midi/MidiSystemChoice.h"
#include "midi/VersionText.h"
#include "util/Version.h"

#include <QIcon>
#include <exception>
#include <iostream>
#include <memory>

namespace {

// The desktop matches the windows to the installed entry by its name and shows the entry's icon.
void ShowOnTheDesktop() {
    const QString appId = QStringLiteral("com.quillvane.Corvanel");
    QGuiApplication::setDesktopFileName(appId);
    QIcon icon = QIcon::fromTheme(appId);
    if (icon.isNull()) {
        for (int size : {16, 32, 48, 64, 128, 256})
            icon.addFile(QStringLiteral(":/icons/%1x%1/%2.png").arg(size).arg(appId));
    }
    QApplication::setWindowIcon(icon);
}

} // namespace

// The editor window is built before the message loop runs; an error while it is built has been
// shown and ends the program, for the window cannot come up half-built.
int main(int argc, char** argv) {
    const XEditorCommandLine commandLine = ParseEditorCommandLine(argc, argv);
    switch (commandLine.Action) {
    case XEditorCommandLine::XAction::Help:
        std::cout << EditorUsage();
        return 0;
    case XEditorCommandLine::XAction::Version:
        std::cout << VersionText(std::string("Corvanel Editor ") + CorvanelVersion);
        return 0;
    case XEditorCommandLine::XAction::Refuse:
        std::cerr << "corvanel: " << commandLine.Error.toStdString() << '\n';
        return 2;
    case XEditorCommandLine::XAction::Run:
        break;
    }
    // The MIDI service is made on a thread of its own: while the window is built when a device
    // is stored, or else once the window has painted.
    const std::shared_ptr<MidiService> midiService = MakePendingMidiService();
    QCoreApplication::setApplicationName(QStringLiteral("Corvanel"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(CorvanelVersion));
    TApplication application(argc, argv);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Corvanel"));
    ShowOnTheDesktop();
    InstallCalculator();
    InstallAccessibility();
    InstallCalculatorAccessibility();
    QStringList arguments{QCoreApplication::applicationFilePath()};
    if (!commandLine.BankFile.isEmpty())
        arguments << commandLine.BankFile;
    std::unique_ptr<TEditorForm> editor;
    try {
        editor = std::make_unique<TEditorForm>(midiService, nullptr, arguments);
    } catch (const std::exception& error) {
        ShowTopLevelError(QString::fromUtf8(error.what()));
        return 1;
    }
    editor->show();
    return TApplication::exec();
}
