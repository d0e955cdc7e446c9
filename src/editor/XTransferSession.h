#pragma once

#include "editor/TQuitWatch.h"

#include <QString>
#include <functional>
#include <memory>

class TMsgBox;
class XEditorMidi;
class XSynthesizer;
struct XPatch;

// One run of a transfer between the bank and the synthesizer (Receive Bank, Send Bank, Receive
// Patch, Send Patch), made on the window thread by the action that runs it. For its whole life
// the window's actions are shut, and it shows the progress box from its construction until End;
// both end on every way out, an error of a port and a close during a wait included. It holds the
// steps that the transfers share: the paced waits, program changes, dumps, the request for a dump
// and the poll for its reply; and from its construction it notices when the application is asked
// to quit.
class XTransferSession {
public:
    // The most waits a poll spends on a reply that does not come.
    static constexpr int MaxPolls = 10;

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

    // Sleeps SysExDelay milliseconds, then processes the pending window events once: user
    // input, painting and the incoming MIDI messages, so the window stays responsive.
    void Wait();
    void ProgramChange(int slot);
    void SendDump(const XPatch& patch, int number);
    // Empties what has been received and sends the request for patch Number.
    void Request(int number);
    // Waits while nothing has arrived, at most MaxPolls times; the first byte ends it, whole
    // message or not. Answers false when the application has been asked to quit, and the caller
    // then leaves at once.
    bool PollReply();
    // Validates what has arrived as the dump of Number and, when it is valid, copies it into
    // Patch. Answers the text for the error box, or an empty text when Patch has been updated.
    QString TakeReply(XPatch& patch, int number);
    // Closes the progress box: the transfer is over, and the window shows what it changed.
    void End();

    // The progress box's text, for the step about to run.
    void ShowStep(const QString& text);
    // Set once the user has pressed Cancel (or Escape) in the progress box. The waits and the
    // poll end at once from then on; the transfer stops at its next check, and the steps done
    // keep what they did.
    bool Cancelled() const { return cancelRequested; }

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

    // First, so that the actions open again only after the box has closed.
    TRunningScope Running;
    const XSynthesizer& Synthesizer;
    XEditorMidi& Midi;
    TQuitWatch QuitWatch;
    bool cancelRequested = false;
    // Made after the quit watch, so that a quit asked for while the box appears is seen.
    std::unique_ptr<TMsgBox> Progress;
};
