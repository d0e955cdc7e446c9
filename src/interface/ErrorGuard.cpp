/*
 * Runs handlers and Qt's event delivery in one shared try block and shows what they throw through
 * the current Modal.
 */
#include "interface/ErrorGuard.h"

#include "interface/Modal.h"

#include <exception>

namespace {

QString UnknownErrorText() {
    return QStringLiteral("Unknown error");
}

} // namespace

void ShowTopLevelError(const QString& Text) {
    Modal::Current().ShowMessage(Text);
}

void Guarded(const std::function<void()>& Handler) {
    try {
        Handler();
    } catch (const std::exception& Error) {
        ShowTopLevelError(QString::fromUtf8(Error.what()));
    } catch (...) {
        ShowTopLevelError(UnknownErrorText());
    }
}

TApplication::TApplication(int& Argc, char** Argv) : QApplication(Argc, Argv) {}

bool TApplication::notify(QObject* Receiver, QEvent* Event) {
    // Stays false when an exception cuts delivery short, so the caller sees the event as not
    // handled.
    bool Handled = false;
    Guarded([&] { Handled = QApplication::notify(Receiver, Event); });
    return Handled;
}
