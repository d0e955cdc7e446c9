#pragma once

#include <QApplication>
#include <QString>
#include <concepts>
#include <functional>
#include <utility>

// Qt must not be unwound by an exception, so every event handler, slot and queued call of ours
// runs inside Guarded: an exception that leaves Handler is caught here and its text goes to the
// top-level error display, and the window stays usable. Only the window thread uses it.
void Guarded(const std::function<void()>& Handler);

// The top-level error display: a message box through the modal seam.
void ShowTopLevelError(const QString& Text);

// Wraps Handler for connect: the slot runs Handler with the signal's arguments inside Guarded.
//   connect(Timer, &QTimer::timeout, this, GuardedSlot([this] { Tick(); }));
template <typename Function> auto GuardedSlot(Function Handler) {
    // Constrained so that Qt's connect finds how many of the signal's arguments Handler takes.
    return [Handler = std::move(Handler)]<typename... Arguments>(
        Arguments && ... Values) mutable requires std::invocable<Function&, Arguments...> {
        Guarded([&] { Handler(std::forward<Arguments>(Values)...); });
    };
}

// The program's application object. notify catches what a handler let through after all, so
// that a forgotten guard still reaches the top-level error display instead of ending the program.
class TApplication : public QApplication {
public:
    TApplication(int& Argc, char** Argv);

    bool notify(QObject* Receiver, QEvent* Event) override;
};
