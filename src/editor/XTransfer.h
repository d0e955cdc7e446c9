#pragma once

#include "editor/TQuitWatch.h"

#include <QString>

class SysExCollector;
class TMidiOutput;
class XSynthesizer;
struct XPatch;

// The steps that the patch and bank transfers share: the paced waits, program changes, the
// request for a dump and the poll for its reply. One is made for each transfer, on the window
// thread; from then on it notices when the application is asked to quit.
class XTransfer {
public:
    // The most waits a poll spends on a reply that does not come.
    static constexpr int MaxPolls = 10;

    XTransfer(XSynthesizer& synthesizer, TMidiOutput& midiOut, SysExCollector& sysExReceived);

    // A transfer needs an input and an output device; it does without a thru device.
    static bool DevicesChosen(const XSynthesizer& synthesizer);

    // Sleeps SysExDelay milliseconds, then processes the pending window events once: user
    // input, painting and the incoming MIDI messages, so the window stays responsive.
    void Wait();
    void ProgramChange(int slot);
    // Empties SysExReceived and sends the request for patch Number.
    void Request(int number);
    // Waits while nothing has arrived, at most MaxPolls times; the first byte ends it, whole
    // message or not. Answers false when the application has been asked to quit, and the caller
    // then leaves at once.
    bool PollReply();
    // Validates what has arrived as the dump of Number and, when it is valid, copies it into
    // Patch. Answers the text for the error box, or an empty text when Patch has been updated.
    QString TakeReply(XPatch& patch, int number);

private:
    XSynthesizer& Synthesizer;
    TMidiOutput& MidiOut;
    SysExCollector& SysExReceived;
    TQuitWatch QuitWatch;
};
