#pragma once

#include <QObject>

// Notices when the application is asked to quit, for example because the main window was closed
// while a long operation let pending events run. It watches from its construction until it is
// destroyed. Only the window thread uses it.
class TQuitWatch : public QObject {
public:
    TQuitWatch();
    ~TQuitWatch() override;
    TQuitWatch(const TQuitWatch&) = delete;
    TQuitWatch& operator=(const TQuitWatch&) = delete;

    bool QuitRequested() const { return Requested; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Requested = false;
};
