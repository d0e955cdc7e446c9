#include "EditorProcess.h"

#include <QThread>
#include <stdexcept>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const QString EditorProgram = QStringLiteral(CORVANEL_BINARY_DIR "/src/app/corvanel");
const QString WindowName = QStringLiteral("^Corvanel Editor by Quillvane");

QString Number(int Value) {
    return QString::number(Value);
}

// One value of xdotool's geometry in its shell form: "X=200", "WIDTH=624", one to a line.
int Field(const QString& Geometry, const char* Name) {
    const QString Prefix = QLatin1String(Name) + QLatin1Char('=');
    for (const QString& Line : Geometry.split(QLatin1Char('\n'))) {
        if (Line.startsWith(Prefix))
            return Line.mid(Prefix.size()).toInt();
    }
    throw std::runtime_error(std::string("xdotool gave no ") + Name);
}

} // namespace

EditorProcess::~EditorProcess() {
    Stop();
}

void EditorProcess::Stop() {
    if (Program.state() == QProcess::NotRunning)
        return;
    Program.terminate();
    if (!Program.waitForFinished(10000))
        Program.kill();
    Program.waitForFinished(5000);
}

void EditorProcess::Start(const QStringList& Arguments) {
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(QStringLiteral("DISPLAY"), Display.Name());
    Environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    Program.setProcessEnvironment(Environment);
    Program.setProcessChannelMode(QProcess::ForwardedChannels);
    Program.start(EditorProgram, Arguments);
    if (!Program.waitForStarted(10000))
        throw std::runtime_error("corvanel does not start: " + Program.errorString().toStdString());
    WindowId = WaitForWindow(WindowName, 30s);
    if (WindowId.isEmpty())
        throw std::runtime_error("the editor window does not show");
}

QPoint EditorProcess::Origin() const {
    const QString Geometry =
        Display.Xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), WindowId});
    return {Field(Geometry, "X"), Field(Geometry, "Y")};
}

QString EditorProcess::WaitForWindow(const QString& Pattern,
                                     std::chrono::milliseconds Timeout) const {
    const auto Deadline = Clock::now() + Timeout;
    while (Clock::now() < Deadline && Running()) {
        const QStringList Found = Display.FindWindows(Pattern);
        if (!Found.isEmpty())
            return Found.first();
        QThread::msleep(50);
    }
    return QString();
}

bool EditorProcess::WaitUntilGone(const QString& Pattern, std::chrono::milliseconds Timeout) const {
    const auto Deadline = Clock::now() + Timeout;
    while (Clock::now() < Deadline) {
        if (Display.FindWindows(Pattern).isEmpty())
            return true;
        QThread::msleep(50);
    }
    return false;
}

QImage EditorProcess::Picture() const {
    const QString Geometry =
        Display.Xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), WindowId});
    return Display.Screen().copy(Field(Geometry, "X"), Field(Geometry, "Y"),
                                 Field(Geometry, "WIDTH"), Field(Geometry, "HEIGHT"));
}

bool EditorProcess::WaitUntilSettled(std::chrono::milliseconds Timeout) const {
    const auto Deadline = Clock::now() + Timeout;
    QImage Previous = Picture();
    while (Clock::now() < Deadline) {
        QThread::msleep(150);
        QImage Current = Picture();
        if (Current == Previous)
            return true;
        Previous = std::move(Current);
    }
    return false;
}

void EditorProcess::MoveTo(QPoint At) const {
    Display.Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), WindowId,
                     Number(At.x()), Number(At.y())});
}

void EditorProcess::Click(QPoint At) const {
    MoveTo(At);
    Display.Xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

// One xdotool run for each step, so that every step reaches the window as a move of its own.
void EditorProcess::Drag(QPoint From, const std::vector<QPoint>& Path) const {
    MoveTo(From);
    Display.Xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    for (const QPoint& Step : Path)
        MoveTo(Step);
    Display.Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
}

// Without a window manager nothing gives a new window the keyboard, so it is given directly.
void EditorProcess::Type(const QString& Target, const QString& Text) const {
    Display.Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), Target});
    Display.Xdotool(
        {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), Text});
}

void EditorProcess::Key(const QString& Target, const QString& Keys) const {
    Display.Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), Target});
    Display.Xdotool({QStringLiteral("key"), Keys});
}

// Slot buttons are 50 pixels wide with 2 between them, from left 1 and top 2 of the window.
QPoint EditorProcess::SlotCentre(int Slot) {
    return {1 + 52 * Slot + 25, 2 + 8};
}

// The action buttons stand in the fourth column under the bank title: left 4 + 3 x (151 + 4),
// the first at top 22 of the rows below the 19-pixel slot strip, each 16 high with 2 between.
QPoint EditorProcess::ActionCentre(int Row) {
    return {469 + 75, 19 + 22 + 18 * Row + 8};
}
