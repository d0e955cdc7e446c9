#pragma once

#include "editor/XBusyState.h"
#include "editor/XTransferSession.h"
#include "model/XPatch.h"

#include <QString>
#include <optional>

class ITransferView;
class XEditorMidi;
class XSynthesizer;
struct XConnectionVerdict;

// The transfers over System Exclusive, paced by SysExDelay, and the connection check. It owns
// the busy state: from the start of a transfer to its end the window's commands that change
// the bank or start MIDI traffic are refused. Everything here runs on the window thread.
class XTransferController {
public:
    XTransferController(XSynthesizer& synthesizer, XEditorMidi& midi, ITransferView& view);

    bool Busy() const { return BusyState.Busy(); }
    // The controls that start commands follow the state through here.
    void FollowBusy(XBusyState::TFollower follower) { BusyState.Follow(std::move(follower)); }

    void ReceiveBank();
    void SendBank();
    // The edit buffer lands in the current patch, whose name stays.
    void ReceivePatch();
    // Sends the current patch into its own memory slot.
    void SendCurrentPatch();
    // The edit buffer as the synthesizer holds it, received with the progress box and the
    // errors of Receive Patch, and stored nowhere; nothing while busy or without devices.
    std::optional<XPatch> ReceiveEditBuffer();
    // One edit-buffer request, and what a second of input says about the link, in plain words.
    // It changes no patch; a reply of another device number offers that number as the Device
    // ID. Refused while a transfer runs, though a transfer whose synthesizer did not answer runs
    // it at its end.
    void CheckConnection();

private:
    XTransferSession::TRunningHandler RunningHandler();
    // Before a transfer: a chosen input or output that is not connected is said, by name, and
    // the transfer does not start.
    bool PortsMissing();
    // The error box of a failed transfer, with Detail under Error; answers whether the user
    // asked for the connection check it offers when the synthesizer did not answer.
    bool ShowTransferError(const QString& error, const QString& detail);
    XConnectionVerdict ListenToConnection();
    void CheckConnectionNow();

    XSynthesizer& Synthesizer;
    XEditorMidi& Midi;
    ITransferView& View;
    XBusyState BusyState;
};
