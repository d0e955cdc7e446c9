#pragma once

#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// An X server of the test's own (Xvfb) on a display number that no other server holds, so that
// the program's window can be shown and clicked without a real screen. While a display lives,
// the first failure of the running test leaves a screenshot of it in the test log folder.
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

    // The whole screen as it is now, read from the frame buffer that Xvfb keeps in a file.
    QImage Screen() const;
    // Writes Screen() as a PNG file; a failure to do so is only reported on stderr, since it
    // is called while a test is already failing.
    void SaveScreenshot(const QString& path) const;
    // Tells on stderr whether the server still runs, and what it printed since it started.
    void ReportServer();
    // Runs xdotool on this display and returns its output without the final line break.
    // Raises std::runtime_error when it fails or takes longer than a few seconds.
    QString Xdotool(const QStringList& arguments) const;
    // The ids of the visible windows whose name matches the regular expression Pattern; empty
    // when there is none.
    QStringList FindWindows(const QString& pattern) const;

private:
    bool TryStart(int candidate);
    QString RunXdotool(const QStringList& arguments, bool failureIsEmpty) const;

    QTemporaryDir FrameBufferFolder;
    QProcess Server;
    int Number = -1;
};
