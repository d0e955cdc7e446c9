#include "interface/services/FirstPaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <utility>

namespace {

// Catches the first paint of any widget of the window; the queued call then runs once the whole
// tree, whose paint events are sent in the same pass, has been painted. The window owns it.
class TFirstPaint : public QObject {
public:
    TFirstPaint(QWidget& window, std::function<void()> call)
        : QObject(&window), Window(window), Call(std::move(call)) {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() != QEvent::Paint || !widget || widget->window() != &Window)
            return false;
        QCoreApplication::instance()->removeEventFilter(this);
        QMetaObject::invokeMethod(
            this,
            [this] {
                const std::function<void()> call = std::exchange(Call, nullptr);
                deleteLater();
                call();
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    QWidget& Window;
    std::function<void()> Call;
};

} // namespace

void AfterFirstPaint(QWidget& window, std::function<void()> call) {
    new TFirstPaint(window, std::move(call));
}
