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
    : view(std::move(editorView)), registry(settings), capture(thruCapture) {
    gesture.setSingleShot(true);
    gesture.setInterval(GesturePauseMilliseconds);
    connect(&gesture, &QTimer::timeout, this, [this] { EndGesture(); });
    dumpSpacing.setSingleShot(true);
    dumpSpacing.setInterval(DumpSpacingMilliseconds);
    connect(&dumpSpacing, &QTimer::timeout, this, [this] {
        if (std::exchange(dumpPending, false))
            SendEditBuffer();
    });
    Load();
}

TControllerDesk::~TControllerDesk() {
    capture.LearnFor(-1);
    if (learning)
        qApp->removeEventFilter(this);
}

void TControllerDesk::EndGesture() {
    gesture.stop();
    if (view.GestureEnded)
        view.GestureEnded();
}

TControllersForm& TControllerDesk::OpenWindow() {
    if (!window) {
        window = std::make_unique<TControllersForm>(view.Window, map);
        window->OnLearning = [this](bool on) { SetLearning(on); };
        window->OnLearnFor = [this](int byte) {
            SetLearning(true);
            PickRow(byte);
        };
        window->OnChanged = [this] { MapChanged(); };
    }
    window->show();
    window->raise();
    window->activateWindow();
    return *window;
}

// A stored map that does not read is left out: the controllers are then learned anew.
void TControllerDesk::Load() {
    try {
        map = ReadMapText(registry.ReadGroupString(ControllersGroup, MapName, QString()));
    } catch (const std::runtime_error&) {
        map.Clear();
    }
    capture.Follow(map);
    DescribeRows();
}

void TControllerDesk::Save() {
    registry.WriteGroupString(ControllersGroup, MapName, MapText(map));
}

void TControllerDesk::MapChanged() {
    capture.Follow(map);
    DescribeRows();
    if (window)
        window->ShowMap();
    Save();
}

void TControllerDesk::DescribeRows() {
    if (!view.Describe)
        return;
    for (const XParameterRow& row : ParameterTable()) {
        if (!Mappable(row))
            continue;
        const XControllerMapping* mapping = map.ForByte(row.Byte);
        view.Describe(row.Byte, mapping ? DescribeMapping(*mapping) : QString());
    }
}

void TControllerDesk::SetLearning(bool on) {
    if (on == learning)
        return;
    learning = on;
    target = -1;
    pressed = nullptr;
    capture.LearnFor(-1);
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
    if (window)
        window->ShowLearning(on, -1);
}

void TControllerDesk::PickRow(int byte) {
    target = byte;
    capture.LearnFor(byte);
    if (window)
        window->ShowLearning(true, byte);
}

// While learning, a press on a row's control picks the row and reaches the control no more, so
// that nothing changes; Escape anywhere in the editor ends learning.
bool TControllerDesk::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!learning || !widget)
        return false;
    if (event->type() == QEvent::MouseButtonRelease && widget == pressed) {
        pressed = nullptr;
        return true;
    }
    if (widget->window() != view.Window)
        return false;
    if (IsEscape(*event)) {
        SetLearning(false);
        return true;
    }
    if (!PicksRow(*event))
        return false;
    const int byte = view.RowOf(widget);
    const XParameterRow* row = byte < 0 ? nullptr : TargetRow(byte);
    if (!row || !Mappable(*row))
        return false;
    pressed = event->type() == QEvent::KeyPress ? nullptr : widget;
    PickRow(byte);
    return true;
}

void TControllerDesk::Receive(int channel, int number, int value) {
    if (learning && target >= 0) {
        Learn(channel, number);
        return;
    }
    XControllerMapping* mapping = map.Find(channel, number);
    if (!mapping)
        return;
    Move(*mapping, value);
    if (window && window->isVisible())
        window->ShowMap();
}

// A controller that moves another row already is moved only when the user says so.
void TControllerDesk::Learn(int channel, int number) {
    const int byte = target;
    const XControllerMap::XLearnAnswer answer = map.Learn(channel, number, byte);
    if (answer.Result == XControllerMap::XLearnResult::Refused)
        return;
    if (answer.Result == XControllerMap::XLearnResult::Taken) {
        const QString question =
            QStringLiteral("Controller %1 on channel %2 already moves %3. Move it to %4?")
                .arg(number)
                .arg(channel + 1)
                .arg(RowCaption(answer.TakenByte), RowCaption(byte));
        SetLearning(false);
        if (Modal::Current().AskYesNo(question))
            map.Assign({.Channel = channel, .Number = number, .Byte = byte});
        MapChanged();
        return;
    }
    SetLearning(false);
    MapChanged();
}

void TControllerDesk::Move(XControllerMapping& mapping, int value) {
    const XParameterRow* row = TargetRow(mapping.Byte);
    const int current = row ? view.Value(mapping.Byte) : -1;
    if (current < 0)
        return;
    const std::optional<int> moved = ControlledValue(mapping, *row, value, current);
    if (!moved)
        return;
    // The pad's point is heard, not kept: only Keep makes it a step of the history.
    if (IsMorphAxis(mapping.Byte)) {
        view.Apply(mapping.Byte, *moved);
        return;
    }
    gesture.start();
    view.Apply(mapping.Byte, *moved);
    if (row->Sends)
        return;
    if (dumpSpacing.isActive())
        dumpPending = true;
    else
        SendEditBuffer();
}

// A row without a control change of its own goes in a dump, one per spacing at most: the last
// value of a sweep always goes out, at the end of its spacing.
void TControllerDesk::SendEditBuffer() {
    view.SendEditBuffer();
    dumpSpacing.start();
}
