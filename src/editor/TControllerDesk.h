#pragma once

#include "controllers/XControllerMap.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

class QWidget;
class TControllersForm;
class XControllerCapture;
class XRegistry;

// The editor's learned controllers: the map, kept in the per-user settings; learning, in two
// moves (a control of the window picks the row, the first control change from the thru input
// names the controller); and what a mapped control change does to its row, as if the control on
// screen had moved. Everything here runs on the window thread.
class TControllerDesk : public QObject {
public:
    // What the desk asks of the editor window.
    struct TView {
        QWidget* Window = nullptr;
        // The current patch's value of Byte, or a morph axis's place; -1 while there is none
        // (the Explore window is closed).
        std::function<int(int byte)> Value;
        // Moves the row of Byte to Value as its control on screen would: the control shows it,
        // the bank is marked and the row's control change goes out. A morph axis moves the
        // pad's point, as the arrow keys do.
        std::function<void(int byte, int value)> Apply;
        // The patch byte of the row whose control Widget is or lies in; -1 for none.
        std::function<int(QWidget* widget)> RowOf;
        // Says Text in the accessible description of the row's controls; empty for nothing.
        std::function<void(int byte, const QString& text)> Describe;
        // The current patch to the synthesizer's edit buffer, for a row that sends no control
        // change of its own.
        std::function<void()> SendEditBuffer;
        // A controller gesture ended: its history step can be recorded.
        std::function<void()> GestureEnded;
    };

    // How long a controller rests before its gesture counts as ended.
    static constexpr int GesturePauseMilliseconds = 500;
    // The least time between two edit-buffer dumps that a controller causes: about one dump's
    // time on the wire.
    static constexpr int DumpSpacingMilliseconds = 10;

    TControllerDesk(TView view, XRegistry& registry, XControllerCapture& capture);
    ~TControllerDesk() override;

    const XControllerMap& Map() const { return ControllerMap; }
    TControllersForm& OpenWindow();
    // A control change that the capture took from the thru input.
    void Receive(int channel, int number, int value);
    bool GestureRunning() const { return Gesture.isActive(); }
    // Ends the running gesture now, as a rest of the controller would.
    void EndGesture();
    // The window has sent the current patch to the edit buffer itself: a dump that waits for
    // its spacing would only repeat it.
    void EditBufferSent() { DumpPending = false; }

    void SetLearning(bool on);
    bool Learning() const { return IsLearning; }
    // The row picked for learning; -1 until one is.
    int LearningTarget() const { return Target; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Learn(int channel, int number);
    void Move(XControllerMapping& mapping, int value);
    void SendEditBuffer();
    void PickRow(int byte);
    void MapChanged();
    void Load();
    void Save();
    void DescribeRows();
    void ShowWindow();

    TView View;
    XRegistry& Registry;
    XControllerCapture& Capture;
    XControllerMap ControllerMap;
    std::unique_ptr<TControllersForm> Window;
    bool IsLearning = false;
    int Target = -1;
    // The control whose press picked the row; its release is swallowed too.
    QWidget* Pressed = nullptr;
    QTimer Gesture;
    QTimer DumpSpacing;
    bool DumpPending = false;
};
