#pragma once

#include "editor/TQuitWatch.h"
#include "model/ParameterTable.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class TMsgBox;
class XEditorMidi;
class XSynthesizer;
struct XPatch;
struct XPortState;
enum class XDumpResult;

// One run of a transfer between the bank and the synthesizer (Receive Bank, Send Bank, Receive
// Patch, Send Patch), made on the window thread by the action that runs it. For its whole life
// the window's actions are shut, and it shows the progress box from its construction until End;
// both end on every way out, an error of a port and a close during a wait included. It holds the
// steps that the transfers share: the paced waits, program changes, dumps, the request for a dump
// and the wait for its reply; and from its construction it notices when the application is asked
// to quit.
//
// The synthesizer gets SysExDelay after each program change, before the message that follows
// it; a dump sent is given the time it takes on the cable; a reply is taken as soon as it has
// arrived whole. Nothing else waits.
class XTransferSession {
public:
    // A reply that does not come is given as long as this many SysExDelay waits.
    static constexpr int MaxPolls = 10;
    // A dump's time on a MIDI cable: 32 bytes of 10 bits at 31,250 baud is 10.24 ms.
    static constexpr int DumpWireMilliseconds = 11;
    // How often the wait for a reply looks whether it has arrived.
    static constexpr int PollMilliseconds = 1;

    // Called with true first, before the progress box shows, and with false last: the window
    // shuts its actions in between.
    using TRunningHandler = std::function<void(bool running)>;

    XTransferSession(const XSynthesizer& synthesizer, XEditorMidi& midi,
                     const QString& progressText, TRunningHandler onRunning);
    ~XTransferSession();
    XTransferSession(const XTransferSession&) = delete;
    XTransferSession& operator=(const XTransferSession&) = delete;

    // A transfer needs an input and an output device; it does without a thru device.
    static bool DevicesChosen(const XSynthesizer& synthesizer);
    // What to tell the user when the chosen input or output is not open (not connected, or gone
    // during the transfer); empty when both are open.
    static QString PortsText(XEditorMidi& midi);

    // Sleeps SysExDelay milliseconds, then processes the pending window events once: user
    // input, painting and the incoming MIDI messages, so the window stays responsive.
    void Wait();
    void ProgramChange(int slot);
    // Sends the dump and waits while it travels.
    void SendDump(const XPatch& patch, int number);
    // Empties what has been received and sends the request for patch Number.
    void Request(int number);
    // Waits until a whole message has arrived, for as long as MaxPolls waits would take at
    // most; a cancel or a port that goes ends it at once. Answers false when the application
    // has been asked to quit, and the caller then leaves at once.
    bool PollReply();
    // Validates what has arrived as the dump of Number and, when it is valid, copies it into
    // Patch. Answers the text for the error box, or an empty text when Patch has been updated.
    QString TakeReply(XPatch& patch, int number);
    // Closes the progress box: the transfer is over, and the window shows what it changed.
    void End();

    // The progress box's text, for the step about to run. Answers false once the transfer is
    // cancelled, a cancel that came while the box showed the text included: the step must not
    // start then, or a slot's program change would leave after the cancel.
    bool ShowStep(const QString& text);
    // Set once the user has clicked Cancel (or pressed Escape) in the progress box. The waits
    // and the poll end at once from then on; the transfer stops at its next check, and the steps
    // done keep what they did.
    bool Cancelled() const { return CancelRequested; }
    // While the mouse holds the Cancel button down, waits for its release, so that a cancel by
    // mouse counts on the release as it does by key; call it before showing an error. Answers
    // false when the application has been asked to quit meanwhile.
    bool SettleCancel();

private:
    class TRunningScope {
    public:
        explicit TRunningScope(TRunningHandler handler);
        ~TRunningScope();
        TRunningScope(const TRunningScope&) = delete;
        TRunningScope& operator=(const TRunningScope&) = delete;

    private:
        TRunningHandler Handler;
    };

    bool ReplyWhole() const;
    bool PortsOpen() const;
    bool CancelHeld() const;
    // Sleeps Milliseconds, then processes the pending window events once.
    void Pause(int milliseconds);
    // The plain words under the fixed text of an invalid reply.
    QString ExplainReply(XDumpResult result, int number) const;

    // First, so that the actions open again only after the box has closed.
    TRunningScope Running;
    const XSynthesizer& Synthesizer;
    XEditorMidi& Midi;
    TQuitWatch QuitWatch;
    bool CancelRequested = false;
    // What has arrived since the last request.
    QByteArray Reply;
    // Made after the quit watch, so that a quit asked for while the box appears is seen.
    std::unique_ptr<TMsgBox> Progress;
};

// The device chosen for Port and whether it is open.
XPortState PortStateOf(XEditorMidi& midi, XDeviceSetting port);
