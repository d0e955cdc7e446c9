/*
 * Works the editor window from outside by running xdotool through Display, and observes it through
 * window searches and screenshots. Start comes first, because it stores the window id that the
 * window-relative moves, the geometry queries and the pictures use. The waiting methods poll until
 * a steady-clock deadline and report failure as an empty string or false, whereas Start and a
 * missing geometry value throw. Mouse gestures are a pointer move followed by separate button
 * commands, in window or in screen coordinates.
 */
#include "EditorProcess.h"

#include <QThread>
#include <stdexcept>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const QString WindowName = QStringLiteral("^Corvanel Editor by Quillvane");

QString Number(int value) {
    return QString::number(value);
}

// One value of xdotool's geometry in its shell form: "X=200", "WIDTH=624", one to a line.
int Field(const QString& geometry, const char* name) {
    // The "=" belongs to the prefix so that only a whole key matches: for WIDTH, "WIDTH=624" loses
    // its first six characters and yields 624.
    const QString prefix = QLatin1String(name) + QLatin1Char('=');
    for (const QString& line : geometry.split(QLatin1Char('\n'))) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).toInt();
    }
    throw std::runtime_error(std::string("xdotool gave no ") + name);
}

} // namespace

void EditorProcess::Start(const QStringList& arguments, std::map<QString, QString> environment) {
    // Both entries replace values the caller gave under these names; the map is a copy, so the
    // caller's own stays as it was.
    environment[QStringLiteral("DISPLAY")] = Display.Name();
    environment[QStringLiteral("QT_QPA_PLATFORM")] = QStringLiteral("xcb");
    ProgramProcess::Start(arguments, environment);
    // The wait also ends when the program exits, so a failed launch throws without using up the 30
    // seconds.
    WindowId = WaitForWindow(WindowName, 30s);
    if (WindowId.isEmpty())
        throw std::runtime_error("the editor window does not show");
}

// Queried afresh on every call, so the result stays right after the window has been moved.
QPoint EditorProcess::Origin() const {
    const QString geometry =
        Display.Xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), WindowId});
    return {Field(geometry, "X"), Field(geometry, "Y")};
}

QString EditorProcess::WaitForWindow(const QString& pattern,
                                     std::chrono::milliseconds timeout) const {
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline && Running()) {
        const QStringList found = Display.FindWindows(pattern);
        if (!found.isEmpty())
            return found.first();
        QThread::msleep(50);
    }
    return QString();
}

// Does not look at Running: windows that vanished because the program ended count as gone too.
bool EditorProcess::WaitUntilGone(const QString& pattern, std::chrono::milliseconds timeout) const {
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        if (Display.FindWindows(pattern).isEmpty())
            return true;
        QThread::msleep(50);
    }
    return false;
}

QImage EditorProcess::Picture() const {
    const QString geometry =
        Display.Xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), WindowId});
    // Cut out of the whole screen, so another window lying over the editor appears in the picture.
    return Display.Screen().copy(Field(geometry, "X"), Field(geometry, "Y"),
                                 Field(geometry, "WIDTH"), Field(geometry, "HEIGHT"));
}

bool EditorProcess::WaitUntilSettled(std::chrono::milliseconds timeout) const {
    const auto deadline = Clock::now() + timeout;
    QImage previous = Picture();
    while (Clock::now() < deadline) {
        QThread::msleep(150);
        QImage current = Picture();
        if (current == previous)
            return true;
        // Each picture is compared with the one before it, not with the first, so a window that
        // changes and then rests still settles.
        previous = std::move(current);
    }
    return false;
}

void EditorProcess::MoveTo(QPoint at) const {
    Display.Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), WindowId,
                     Number(at.x()), Number(at.y())});
}

void EditorProcess::Click(QPoint at) const {
    MoveTo(at);
    Display.Xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

// One xdotool run for each step, so that every step reaches the window as a move of its own.
void EditorProcess::Drag(QPoint from, const std::vector<QPoint>& path) const {
    MoveTo(from);
    // The button stays down across the separate moves until mouseup; with an empty path it is
    // released at the starting point.
    Display.Xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    for (const QPoint& step : path)
        MoveTo(step);
    Display.Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
}

void EditorProcess::DragOnScreen(QPoint from, const std::vector<QPoint>& path) const {
    MoveOnScreen(from);
    Display.Xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    for (const QPoint& step : path) {
        MoveOnScreen(step);
        QThread::msleep(30);
    }
    Display.Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
}

void EditorProcess::ClickOnScreen(QPoint at) const {
    MoveOnScreen(at);
    Display.Xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

void EditorProcess::MoveOnScreen(QPoint at) const {
    // Without --window, xdotool counts the coordinates from the corner of the screen.
    Display.Xdotool({QStringLiteral("mousemove"), Number(at.x()), Number(at.y())});
}

void EditorProcess::Place(const QString& target, QRect bounds) const {
    Display.Xdotool({QStringLiteral("windowsize"), QStringLiteral("--sync"), target,
                     Number(bounds.width()), Number(bounds.height())});
    Display.Xdotool({QStringLiteral("windowmove"), QStringLiteral("--sync"), target,
                     Number(bounds.x()), Number(bounds.y())});
}

// Without a window manager nothing gives a new window the keyboard, so it is given directly.
void EditorProcess::Type(const QString& target, const QString& text) const {
    // The text is sent without a window id and goes to whichever window has the focus, so --sync
    // waits for the focus first.
    Display.Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), target});
    Display.Xdotool(
        {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
}

void EditorProcess::Key(const QString& target, const QString& keys) const {
    Display.Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), target});
    Display.Xdotool({QStringLiteral("key"), keys});
}

// Slot buttons are 50 pixels wide with 2 between them, from left 1 and top 2 of the window.
QPoint EditorProcess::SlotCentre(int slot) {
    // Slot 5 gives x = 1 + 260 + 25 = 286 and y = 10.
    return {1 + 52 * slot + 25, 2 + 8};
}

// The action buttons stand in the fourth column under the bank title: left 4 + 3 x (151 + 4),
// the first at top 22 of the rows below the 19-pixel slot strip, each 16 high with 2 between.
QPoint EditorProcess::ActionCentre(int row) {
    // Row 3 gives x = 544 and y = 19 + 22 + 54 + 8 = 103.
    return {469 + 75, 19 + 22 + 18 * row + 8};
}
