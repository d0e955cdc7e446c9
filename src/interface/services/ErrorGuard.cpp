/*
 * Turns an exception that leaves a handler into a message box, after which control returns
 * normally to the caller.
 */
#include "interface/services/ErrorGuard.h"

#include "interface/services/Modal.h"

#include <exception>

namespace {

QString UnknownErrorText() {
    return QStringLiteral("Unknown error");
}

} // namespace

void ShowTopLevelError(const QString& text) {
    Modal::Current().ShowMessage(text);
}

void Guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        ShowTopLevelError(QString::fromUtf8(error.what()));
    } catch (...) {
        ShowTopLevelError(UnknownErrorText());
    }
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* Event) {
    // Stays false when the handler throws, so the caller is told that the event was not handled.
    bool handled = false;
    Guarded([&] { handled = QApplication::notify(receiver, Event); });
    return handled;
}
