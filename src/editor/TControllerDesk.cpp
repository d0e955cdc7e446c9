/*
 * Turns control changes into moves of the editor's rows and learns which controller moves which
 * row. While learning, an application-wide event filter catches the press that picks a row, and
 * the next control change is offered to the map for it; otherwise Receive looks the controller up
 * and Move applies its value. Changes made by learning or in the controllers window go through
 * MapChanged, which brings capture, descriptions, window and settings into step. One single-shot
 * timer ends a gesture, another spaces the dumps.
 */
#include "editor/TControllerDesk.h"

#include "controllers/ControllerScaling.h"
#include "controllers/ControllerText.h"
#include "controllers/XControllerCapture.h"
#include "controllerswindow/TControllersForm.h"
#include "interface/services/Modal.h"
#include "model/ParameterTable.h"
#include "util/XRegistry.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <stdexcept>

namespace {

const QString ControllersGroup = QStringLiteral("Controllers");
const QString MapName = QStringLiteral("Map");

// Qt delivers the second press of a double click as MouseButtonDblClick, so without that case it
// would reach the control.
bool PicksRow(const QEvent& event) {
    if (event.type() == QEvent::MouseButtonPress || event.type() == QEvent::MouseButtonDblClick)
        return true;
    if (event.type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent&>(event).key();
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool IsEscape(const QEvent& event) {
    return event.type() == QEvent::KeyPress &&
           static_cast<const QKeyEvent&>(event).key() == Qt::Key_Escape;
}

} // namespace

TControllerDesk::TControllerDesk(TView editorView, XRegistry& settings,
                                 XControllerCapture& thruCapture)
    : View(std::move(editorView)), Registry(settings), Capture(thruCapture) {
    Gesture.setSingleShot(true);
    Gesture.setInterval(GesturePauseMilliseconds);
    connect(&Gesture, &QTimer::timeout, this, [this] { EndGesture(); });
    DumpSpacing.setSingleShot(true);
    DumpSpacing.setInterval(DumpSpacingMilliseconds);
    connect(&DumpSpacing, &QTimer::timeout, this, [this] {
        // The flag is cleared before the dump restarts the timer; with nothing pending the timer
        // stays stopped, and the next change is sent at once.
        if (std::exchange(DumpPending, false))
            SendEditBuffer();
    });
    // Load already calls View.Describe, so that callback has to work while the desk is being
    // constructed.
    Load();
}

TControllerDesk::~TControllerDesk() {
    Capture.LearnFor(-1);
    if (IsLearning)
        qApp->removeEventFilter(this);
}

void TControllerDesk::EndGesture() {
    // Stopping the timer keeps a direct call from being followed by a second report of the same
    // gesture.
    Gesture.stop();
    if (View.GestureEnded)
        View.GestureEnded();
}

TControllersForm& TControllerDesk::OpenWindow() {
    if (!Window) {
        Window = std::make_unique<TControllersForm>(View.Window, ControllerMap);
        Window->OnLearning = [this](bool on) { SetLearning(on); };
        Window->OnLearnFor = [this](int byte) {
            // Learning has to be on first, because switching it on resets the target that PickRow
            // sets.
            SetLearning(true);
            PickRow(byte);
        };
        Window->OnChanged = [this] { MapChanged(); };
    }
    Window->show();
    Window->raise();
    Window->activateWindow();
    return *Window;
}

// A stored map that does not read is left out: the controllers are then learned anew.
void TControllerDesk::Load() {
    try {
        ControllerMap = ReadMapText(Registry.ReadGroupString(ControllersGroup, MapName, QString()));
    } catch (const std::runtime_error&) {
        ControllerMap.Clear();
    }
    Capture.Follow(ControllerMap);
    DescribeRows();
}

void TControllerDesk::Save() {
    Registry.WriteGroupString(ControllersGroup, MapName, MapText(ControllerMap));
}

void TControllerDesk::MapChanged() {
    Capture.Follow(ControllerMap);
    DescribeRows();
    if (Window)
        Window->ShowMap();
    Save();
}

void TControllerDesk::DescribeRows() {
    if (!View.Describe)
        return;
    for (const XParameterRow& row : ParameterTable()) {
        if (!Mappable(row))
            continue;
        const XControllerMapping* mapping = ControllerMap.ForByte(row.Byte);
        // Unmapped rows get an empty text, which removes the description of a mapping they had
        // before.
        View.Describe(row.Byte, mapping ? DescribeMapping(*mapping) : QString());
    }
}

void TControllerDesk::SetLearning(bool on) {
    if (on == IsLearning)
        return;
    IsLearning = on;
    Target = -1;
    Pressed = nullptr;
    Capture.LearnFor(-1);
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
    if (Window)
        Window->ShowLearning(on, -1);
}

void TControllerDesk::PickRow(int byte) {
    Target = byte;
    Capture.LearnFor(byte);
    if (Window)
        Window->ShowLearning(true, byte);
}

// While learning, a press on a row's control picks the row and reaches the control no more, so
// that nothing changes; Escape anywhere in the editor ends learning.
bool TControllerDesk::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!IsLearning || !widget)
        return false;
    // The control never saw the press, so its release is swallowed too, before the window test can
    // let it through.
    if (event->type() == QEvent::MouseButtonRelease && widget == Pressed) {
        Pressed = nullptr;
        return true;
    }
    if (widget->window() != View.Window)
        return false;
    if (IsEscape(*event)) {
        SetLearning(false);
        return true;
    }
    if (!PicksRow(*event))
        return false;
    const int byte = View.RowOf(widget);
    const XParameterRow* row = byte < 0 ? nullptr : TargetRow(byte);
    if (!row || !Mappable(*row))
        return false;
    Pressed = event->type() == QEvent::KeyPress ? nullptr : widget;
    PickRow(byte);
    return true;
}

void TControllerDesk::Receive(int channel, int number, int value) {
    // Until a row is picked, mapped controllers go on moving their rows even while learning is on.
    if (IsLearning && Target >= 0) {
        Learn(channel, number);
        return;
    }
    XControllerMapping* mapping = ControllerMap.Find(channel, number);
    if (!mapping)
        return;
    Move(*mapping, value);
    if (Window && Window->isVisible())
        Window->ShowMap();
}

// A controller that moves another row already is moved only when the user says so.
void TControllerDesk::Learn(int channel, int number) {
    // Copied because SetLearning(false) resets Target to -1 before the question's answer needs the
    // byte.
    const int byte = Target;
    const XControllerMap::XLearnAnswer answer = ControllerMap.Learn(channel, number, byte);
    if (answer.Result == XControllerMap::XLearnResult::Refused)
        return;
    if (answer.Result == XControllerMap::XLearnResult::Taken) {
        const QString question =
            QStringLiteral("Controller %1 on channel %2 already moves %3. Move it to %4?")
                .arg(number)
                .arg(channel + 1)
                .arg(RowCaption(answer.TakenByte), RowCaption(byte));
        // Learning ends before the box opens, since its event loop may deliver further control
        // changes, which would otherwise be learned as well.
        SetLearning(false);
        if (Modal::Current().AskYesNo(question))
            ControllerMap.Assign({.Channel = channel, .Number = number, .Byte = byte});
        MapChanged();
        return;
    }
    SetLearning(false);
    MapChanged();
}

void TControllerDesk::Move(XControllerMapping& mapping, int value) {
    const XParameterRow* row = TargetRow(mapping.Byte);
    // Both an unknown row and a value that is not there now give -1, and the control change is
    // then dropped.
    const int current = row ? View.Value(mapping.Byte) : -1;
    if (current < 0)
        return;
    const std::optional<int> moved = ControlledValue(mapping, *row, value, current);
    if (!moved)
        return;
    // The pad's point is heard, not kept: only Keep makes it a step of the history.
    if (IsMorphAxis(mapping.Byte)) {
        View.Apply(mapping.Byte, *moved);
        return;
    }
    // Each change restarts the pause: changes at 0, 300 and 600 ms make one gesture that ends at
    // 1100 ms. Started before Apply, so that GestureRunning is already true when the edit is
    // noted.
    Gesture.start();
    View.Apply(mapping.Byte, *moved);
    if (row->Sends)
        return;
    // With changes at 0, 4 and 8 ms, the first is dumped at once and the other two share one dump
    // at about 10 ms. A flag is enough, as the dump takes the patch as it stands when sent.
    if (DumpSpacing.isActive())
        DumpPending = true;
    else
        SendEditBuffer();
}

// A row without a control change of its own goes in a dump, one per spacing at most: the last
// value of a sweep always goes out, at the end of its spacing.
void TControllerDesk::SendEditBuffer() {
    View.SendEditBuffer();
    DumpSpacing.start();
}
