#include "editor/TQuitWatch.h"

#include <QCoreApplication>
#include <QEvent>

// An application-wide filter sees the quit request that closing the main window sends to the
// application object, whether it is sent at once or posted.
TQuitWatch::TQuitWatch() {
    QCoreApplication::instance()->installEventFilter(this);
}

TQuitWatch::~TQuitWatch() {
    QCoreApplication::instance()->removeEventFilter(this);
}

bool TQuitWatch::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Quit)
        Requested = true;
    return QObject::eventFilter(watched, event);
}
