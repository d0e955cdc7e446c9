#pragma once

#include "editor/MidiInputQueue.h"
#include "editor/SysExCollector.h"
#include "controllers/XControllerCapture.h"
#include "model/ParameterTable.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

class MidiService;
class TMidiDevice;
class TMidiInput;
class TMidiOutput;
class XSynthesizer;
struct XPatch;

// The editor window's MIDI side: the input, thru and output ports with their device lists and
// the device chosen for each, the hand-off of incoming short messages to the window thread, the
// System Exclusive bytes collected from the input, and the forwarding of the thru port to the
// output. Channel and device number are read from the synthesizer's settings whenever they are
// used. A device is chosen by name and stays chosen while it is absent, so that one run without
// the synthesizer does not lose the choice. Made, used and destroyed on the window thread,
// except where a member says otherwise.
class XEditorMidi {
public:
    // The ports are made here on Service, closed; their callbacks are in place before any of
    // them opens.
    XEditorMidi(const XSynthesizer& synthesizer, const std::shared_ptr<MidiService>& service);
    ~XEditorMidi();
    XEditorMidi(const XEditorMidi&) = delete;
    XEditorMidi& operator=(const XEditorMidi&) = delete;

    // Input, Thru and Output name a port; the other settings do not.
    static bool IsPort(XDeviceSetting setting);

    // Gets every short message from the input that is on the synthesizer's channel, on the
    // window thread and in arrival order, while delivery runs. Nothing that this side sends
    // leaves while it runs, so applying a message never echoes it.
    std::function<void(const ShortMessage& message)> OnShortMessage;
    // Messages that arrive before delivery starts or after it stops wait in the queue; starting
    // delivers those that wait.
    void StartDelivery();
    void StopDelivery();
    // Set while OnShortMessage runs.
    bool Applying() const { return ApplyingMessage; }
    // Gets the control changes of the thru input that ThruCapture takes, instead of the output,
    // on the window thread and in arrival order, while delivery runs.
    std::function<void(const ShortMessage& message)> OnThruControlChange;
    // Which control changes of the thru input go to OnThruControlChange; read on the thru
    // input's thread, so it lives as long as the port.
    XControllerCapture& ThruCapture() { return CapturedThru; }

    // What Port's list offers: "<None>", the names of the devices present in device-number
    // order (the thru port lists the inputs) and, while the chosen device is absent, its name
    // marked as not connected, last.
    QStringList Choices(XDeviceSetting port) const;
    // The name of the device chosen for Port, as the settings store it; empty for none.
    const QString& ChosenName(XDeviceSetting port) const;
    // Whether any port has a device chosen.
    bool AnyChosen() const;
    // Where the chosen device stands in Choices.
    std::int32_t ChosenPosition(XDeviceSetting port) const;
    // Chooses the device called Name (letter case ignored while it is present) without opening
    // it; empty or "<None>" chooses none.
    void SetChosenName(XDeviceSetting port, const QString& name);
    // Opens each port whose chosen device is present; the lists are read again first. A device
    // that cannot be opened, held by another program, is reported and left closed.
    void OpenChosenDevices();
    // Opens the chosen devices as OpenChosenDevices does and then runs Opened, without waiting
    // for a service that is still being made: at once when it is ready or no device is chosen,
    // or else when its arrival is followed (FollowDevices), or sooner at the first send, pick or
    // IsOpen, which waits for the service. Opened must not throw.
    void OpenChosenDevicesWhenReady(std::function<void()> opened);
    // Whether the chosen devices still wait for the service.
    bool OpenPending() const { return static_cast<bool>(PendingOpened); }
    // The user's pick of Position in Choices: closes Port and opens the device named there,
    // found by name in the list read anew; the absent device's entry keeps it chosen and tries
    // it once more. Position 0 chooses none. A device that is not there leaves the port closed;
    // one that cannot be opened raises the service's error, stays chosen and closed.
    void Choose(XDeviceSetting port, std::int32_t position);
    // After the system reported a change: reads the lists again, closes each port whose device
    // has gone, and opens each chosen device that is present and closed as a pick does. An open
    // that fails is reported and not tried again until the device has gone and come back.
    void FollowDevices();
    // Waits for the chosen devices that are still to be opened, so that a transfer checks the
    // ports they open.
    bool IsOpen(XDeviceSetting port);
    // Closes the three ports; the error of one is reported and the others close all the same.
    // An open still pending is dropped. No callback runs once it has returned.
    void CloseAll();

    // A send first waits for an open still pending, as today's start-up traffic went first. The
    // sends do nothing while Applying or while no output is open; an error of the output
    // raises. Channel messages go out on the synthesizer's channel, dumps and requests with its
    // device number.
    void SendControlChange(std::int32_t number, std::int32_t value);
    // For a stream of values of one controller (a sweep, a learned knob): a value may take the
    // place of the controller's previous one while that still waits at the output, so that it
    // leaves once per cycle (TMidiOutput::SendLatestControl).
    void SendLatestControlChange(std::int32_t number, std::int32_t value);
    // The program change to Slot, with Data2 0.
    void SendProgramChange(std::int32_t slot);
    void SendDump(const XPatch& patch, std::int32_t number);
    // Empties the collected System Exclusive bytes first, so that only the reply is collected.
    void SendRequest(std::int32_t number);

    // The System Exclusive bytes that the input received since the last request or take.
    std::size_t SysExSize() const;
    QByteArray TakeSysEx();

    // The service that the ports use.
    const std::shared_ptr<MidiService>& ServiceUsed() const;

    // The port itself, for a measurement that hooks its callback; the window never needs it.
    TMidiInput& InputPort() { return *MidiIn; }
    // The output, for a sender that paces itself by the cycles that carry its messages.
    const TMidiOutput& OutputPort() const { return *MidiOut; }

private:
    // The device chosen for one port and the one it has open.
    struct TPortChoice {
        QString Name;
        QString Opened;
        bool OpenFailed = false;
    };

    TMidiDevice& Port(XDeviceSetting port) const;
    TPortChoice& Choice(XDeviceSetting port);
    const TPortChoice& Choice(XDeviceSetting port) const;
    // Position of the chosen device among the names present, "<None>" first; 0 when absent.
    std::int32_t PresentPosition(XDeviceSetting port) const;
    void OpenChosen(XDeviceSetting port);
    // Opens the chosen device in the names as last read, when it is there.
    void OpenPresent(XDeviceSetting port);
    void Follow(XDeviceSetting port);
    // Runs the pending open now, waiting for the service; nothing when none is pending.
    void FinishPendingOpen();

    // The callbacks; they run on a thread of the MIDI service.
    void ShortMessageArrived(std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
    void ForwardThru(std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
    // Safe from any thread: posts DeliverQueuedMessages to the window thread.
    void WakeForQueuedMessages();
    void DeliverQueuedMessages();
    void WakeForThruControls();
    void DeliverThruControls();
    void Deliver(const ShortMessage& message);

    const XSynthesizer& Synthesizer;
    std::array<TPortChoice, 3> PortChoices;
    // What runs once the pending open has opened the chosen devices; empty when none waits.
    std::function<void()> PendingOpened;
    bool Delivering = false;
    bool ApplyingMessage = false;
    // Locked inside; both are filled from the input's callback thread.
    MidiInputQueue ShortMessages;
    MidiInputQueue ThruControls;
    XControllerCapture CapturedThru;
    SysExCollector SysExReceived;
    // The wakes are posted to it, so that those still pending are dropped with it.
    QObject WakeTarget;
    // Declared last, so that the ports close before the queue, the collector and the wake target
    // that their callbacks deliver into are gone.
    std::unique_ptr<TMidiInput> MidiIn;
    std::unique_ptr<TMidiInput> MidiThru;
    // Also sent on from MidiThru's callback thread: the port's sends take no lock that its open
    // or close holds, so a device change never waits for forwarding, nor forwarding for it. The
    // pointer itself is set before and reset after every callback.
    std::unique_ptr<TMidiOutput> MidiOut;
};
