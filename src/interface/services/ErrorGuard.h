#pragma once

#include <QApplication>
#include <QString>
#include <concepts>
#include <functional>
#include <utility>

// Qt must not be unwound by an exception, so every event handler, slot and queued call of ours
// runs inside Guarded: an exception that leaves Handler is caught here and its text goes to the
// top-level error display, and the window stays usable. Only the window thread uses it.
void Guarded(const std::function<void()>& handler);

// The top-level error display: a message box through the modal seam.
void ShowTopLevelError(const QString& text);

// Wraps Handler for connect: the slot runs Handler with the signal's arguments inside Guarded.
//   connect(Timer, &QTimer::timeout, this, GuardedSlot([this] { Tick(); }));
template <typename Function> auto GuardedSlot(Function handler) {
    // Constrained so that Qt's connect finds how many of the signal's arguments Handler takes.
    return [handler = std::move(handler)]<typename... Arguments>(
        Arguments && ... values) mutable requires std::invocable<Function&, Arguments...> {
        Guarded([&] { handler(std::forward<Arguments>(values)...); });
    };
}

// The program's application object. notify catches what a handler let through after all, so
// that a forgotten guard still reaches the top-level error display instead of ending the program.
class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
