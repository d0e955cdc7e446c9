#include "editor/XEditorMidi.h"

#include "editor/ChannelMessages.h"
#include "interface/services/ErrorGuard.h"
#include "midi/TMidiInput.h"
#include "midi/TMidiOutput.h"
#include "model/SoundDump.h"
#include "model/XSynthesizer.h"

#include <exception>
#include <stdexcept>

namespace {

constexpr int FirstSystemStatus = 0xF0;

std::uint8_t LowByte(std::int32_t value) {
    return std::uint8_t(value & 0xFF);
}

// Clears the flag on every way out of the delivery, an error of the window included.
class TApplyingScope {
public:
    explicit TApplyingScope(bool& target) : Flag(target) { Flag = true; }
    ~TApplyingScope() { Flag = false; }
    TApplyingScope(const TApplyingScope&) = delete;
    TApplyingScope& operator=(const TApplyingScope&) = delete;

private:
    bool& Flag;
};

} // namespace

XEditorMidi::XEditorMidi(const XSynthesizer& synthesizer) : Synthesizer(synthesizer) {
    MidiIn = std::make_unique<TMidiInput>();
    MidiIn->OnShortMessage = [this](std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
        ShortMessageArrived(status, data1, data2);
    };
    MidiIn->OnSysEx = [this](TMemoryStream& stream) { SysExReceived.Append(stream.Bytes()); };
    MidiThru = std::make_unique<TMidiInput>();
    MidiThru->OnShortMessage = [this](std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
        ForwardThru(status, data1, data2);
    };
    InputChoices = DeviceChoices(MidiIn->Names());
    MidiOut = std::make_unique<TMidiOutput>();
    OutputChoices = DeviceChoices(MidiOut->Names());
}

// The inputs go first, so that no thru callback sends on an output that is already gone.
XEditorMidi::~XEditorMidi() {
    MidiThru.reset();
    MidiIn.reset();
    MidiOut.reset();
}

bool XEditorMidi::IsPort(XDeviceSetting setting) {
    return setting == XDeviceSetting::Input || setting == XDeviceSetting::Thru ||
           setting == XDeviceSetting::Output;
}

// Messages that arrive while delivery is stopped wait for the next start, which wakes once more.
void XEditorMidi::StartDelivery() {
    Delivering = true;
    WakeForQueuedMessages();
}

void XEditorMidi::StopDelivery() {
    Delivering = false;
}

void XEditorMidi::OpenChosenDevices() {
    for (XDeviceSetting port :
         {XDeviceSetting::Input, XDeviceSetting::Thru, XDeviceSetting::Output}) {
        const std::int32_t position = Synthesizer.DeviceSetting(port);
        if (position > 0)
            Guarded([&] { Port(port).Open(position - 1); });
    }
}

void XEditorMidi::Reopen(XDeviceSetting port, std::int32_t position) {
    TMidiDevice& changed = Port(port);
    changed.Close();
    if (position >= 1)
        changed.Open(position - 1);
}

bool XEditorMidi::IsOpen(XDeviceSetting port) const {
    return Port(port).IsOpen();
}

void XEditorMidi::CloseAll() {
    for (TMidiDevice* port :
         {static_cast<TMidiDevice*>(MidiIn.get()), static_cast<TMidiDevice*>(MidiThru.get()),
          static_cast<TMidiDevice*>(MidiOut.get())})
        Guarded([port] { port->Close(); });
}

TMidiDevice& XEditorMidi::Port(XDeviceSetting port) const {
    switch (port) {
    case XDeviceSetting::Input:
        return *MidiIn;
    case XDeviceSetting::Thru:
        return *MidiThru;
    case XDeviceSetting::Output:
        return *MidiOut;
    default:
        throw std::invalid_argument("not a MIDI port setting");
    }
}

void XEditorMidi::SendControlChange(std::int32_t number, std::int32_t value) {
    if (ApplyingMessage)
        return;
    MidiOut->SendShort(ChannelStatus(ControlChangeStatus, Synthesizer.Channel), LowByte(number),
                       LowByte(value));
}

void XEditorMidi::SendProgramChange(std::int32_t slot) {
    if (ApplyingMessage)
        return;
    MidiOut->SendShort(ChannelStatus(ProgramChangeStatus, Synthesizer.Channel), LowByte(slot), 0);
}

void XEditorMidi::SendDump(const XPatch& patch, std::int32_t number) {
    if (ApplyingMessage)
        return;
    MidiOut->SendLong(BuildDump(patch, number, Synthesizer.DeviceID));
}

void XEditorMidi::SendRequest(std::int32_t number) {
    if (ApplyingMessage)
        return;
    SysExReceived.Clear();
    MidiOut->SendLong(BuildRequest(number, Synthesizer.DeviceID));
}

std::size_t XEditorMidi::SysExSize() const {
    return SysExReceived.Size();
}

QByteArray XEditorMidi::TakeSysEx() {
    return SysExReceived.Take();
}

void XEditorMidi::ShortMessageArrived(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    if (ShortMessages.Push({status, data1, data2}))
        WakeForQueuedMessages();
}

// The output's own lock makes this safe beside the window thread's sends and device changes.
// A failed send has nowhere to go on this thread and loses the message; an output fault that
// lasts shows at the window thread's next send.
void XEditorMidi::ForwardThru(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    if (status >= FirstSystemStatus)
        return;
    try {
        MidiOut->SendShort(ChannelStatus(std::uint8_t(status & 0xF0), Synthesizer.Channel), data1,
                           data2);
    } catch (const std::exception&) {
    }
}

void XEditorMidi::WakeForQueuedMessages() {
    QMetaObject::invokeMethod(
        &WakeTarget, [this] { DeliverQueuedMessages(); }, Qt::QueuedConnection);
}

void XEditorMidi::DeliverQueuedMessages() {
    if (!Delivering)
        return;
    while (const std::optional<TShortMessage> message = ShortMessages.Pop())
        Guarded([&] { Deliver(*message); });
}

void XEditorMidi::Deliver(const TShortMessage& message) {
    if ((message.Status & 0x0F) != Synthesizer.Channel || !OnShortMessage)
        return;
    const TApplyingScope applying(ApplyingMessage);
    OnShortMessage(message);
}
