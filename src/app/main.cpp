#include "calculator/OpenCalculator.h"
#include "calculator/TAccessibleCalcLabel.h"
#include "editor/TEditorForm.h"
#include "interface/services/ErrorGuard.h"
#include "interface/access/AccessFactory.h"

#include <exception>
#include <memory>

// The editor window is built before the message loop runs; an error while it is built has been
// shown and ends the program, for the window cannot come up half-built.
int main(int argc, char** argv) {
    QCoreApplication::setApplicationName(QStringLiteral("Corvanel"));
    TApplication application(argc, argv);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Corvanel"));
    InstallCalculator();
    InstallAccessibility();
    InstallCalculatorAccessibility();
    std::unique_ptr<TEditorForm> editor;
    try {
        editor = std::make_unique<TEditorForm>(nullptr, QCoreApplication::arguments());
    } catch (const std::exception& error) {
        ShowTopLevelError(QString::fromUtf8(error.what()));
        return 1;
    }
    editor->show();
    return TApplication::exec();
}
