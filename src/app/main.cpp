#include "calculator/OpenCalculator.h"
#include "editor/TEditorForm.h"
#include "interface/ErrorGuard.h"

#include <exception>
#include <memory>

// The editor window is built before the message loop runs; an error while it is built has been
// shown and ends the program, for the window cannot come up half-built.
int main(int argc, char** argv) {
    QCoreApplication::setApplicationName(QStringLiteral("Corvanel"));
    TApplication Application(argc, argv);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Corvanel"));
    InstallCalculator();
    std::unique_ptr<TEditorForm> Editor;
    try {
        Editor = std::make_unique<TEditorForm>(nullptr, QCoreApplication::arguments());
    } catch (const std::exception& Error) {
        ShowTopLevelError(QString::fromUtf8(Error.what()));
        return 1;
    }
    Editor->show();
    return TApplication::exec();
}
