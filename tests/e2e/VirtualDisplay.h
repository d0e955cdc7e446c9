#pragma once

#include <QProcess>
#include <QString>

// An X server of the test's own (Xvfb) on a display number that no other server holds, so that
// the program's window can be shown and clicked without a real screen.
class VirtualDisplay {
public:
    // Starts Xvfb and waits until its socket answers; raises std::runtime_error when no display
    // number from the range can be had.
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // ":N", the value for DISPLAY.
    QString Name() const { return QStringLiteral(":%1").arg(Number); }

private:
    bool TryStart(int Candidate);

    QProcess Server;
    int Number = -1;
};
