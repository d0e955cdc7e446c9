#include "editor/XEditorMidi.h"

#include "editor/ChannelMessages.h"
#include "interface/services/ErrorGuard.h"
#include "midi/TMidiInput.h"
#include "midi/TMidiOutput.h"
#include "model/SoundDump.h"
#include "model/XSynthesizer.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

namespace {

constexpr int FirstSystemStatus = 0xF0;

constexpr std::array AllPorts{XDeviceSetting::Input, XDeviceSetting::Thru, XDeviceSetting::Output};

const QString AbsentMark = QStringLiteral(" (not connected)");

// Position of Name in a device list that has "<None>" in front of Names, letter case ignored;
// 0 when it is not there.
std::int32_t ListPosition(const QStringList& names, const QString& name) {
    for (qsizetype index = 0; index < names.size(); ++index) {
        if (names[index].compare(name, Qt::CaseInsensitive) == 0)
            return std::int32_t(index + 1);
    }
    return 0;
}

std::size_t PortIndex(XDeviceSetting port) {
    switch (port) {
    case XDeviceSetting::Input:
        return 0;
    case XDeviceSetting::Thru:
        return 1;
    case XDeviceSetting::Output:
        return 2;
    default:
        throw std::invalid_argument("not a MIDI port setting");
    }
}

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

XEditorMidi::XEditorMidi(const XSynthesizer& synthesizer,
                         const std::shared_ptr<MidiService>& service)
    : Synthesizer(synthesizer) {
    MidiIn = std::make_unique<TMidiInput>(service);
    MidiIn->OnShortMessage = [this](std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
        ShortMessageArrived(status, data1, data2);
    };
    MidiIn->OnSysEx = [this](TMemoryStream& stream) { SysExReceived.Append(stream.Bytes()); };
    MidiThru = std::make_unique<TMidiInput>(service);
    MidiThru->OnShortMessage = [this](std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
        ForwardThru(status, data1, data2);
    };
    MidiOut = std::make_unique<TMidiOutput>(service);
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
    WakeForThruControls();
}

void XEditorMidi::StopDelivery() {
    Delivering = false;
}

QStringList XEditorMidi::Choices(XDeviceSetting port) const {
    QStringList choices = DeviceChoices(Port(port).Names());
    const QString& chosen = ChosenName(port);
    // Until the service is there nothing says the device is absent.
    if (!chosen.isEmpty() && PresentPosition(port) == 0)
        choices.append(OpenPending() ? chosen : chosen + AbsentMark);
    return choices;
}

const QString& XEditorMidi::ChosenName(XDeviceSetting port) const {
    return Choice(port).Name;
}

bool XEditorMidi::AnyChosen() const {
    return std::any_of(PortChoices.begin(), PortChoices.end(),
                       [](const TPortChoice& choice) { return !choice.Name.isEmpty(); });
}

const std::shared_ptr<MidiService>& XEditorMidi::ServiceUsed() const {
    return MidiIn->ServiceUsed();
}

std::int32_t XEditorMidi::ChosenPosition(XDeviceSetting port) const {
    if (ChosenName(port).isEmpty())
        return 0;
    const std::int32_t present = PresentPosition(port);
    return present > 0 ? present : std::int32_t(Port(port).Names().size()) + 1;
}

void XEditorMidi::SetChosenName(XDeviceSetting port, const QString& name) {
    TPortChoice& choice = Choice(port);
    choice.Name = name.compare(NoDeviceChoice(), Qt::CaseInsensitive) == 0 ? QString() : name;
    choice.OpenFailed = false;
    if (const std::int32_t present = PresentPosition(port); present > 0)
        choice.Name = Port(port).Names()[present - 1];
}

void XEditorMidi::OpenChosenDevices() {
    for (XDeviceSetting port : AllPorts) {
        if (!ChosenName(port).isEmpty())
            Guarded([&] { OpenChosen(port); });
    }
}

void XEditorMidi::OpenChosenDevicesWhenReady(std::function<void()> opened) {
    PendingOpened = std::move(opened);
    if (!AnyChosen() || ServiceUsed()->Ready())
        FinishPendingOpen();
}

// Cleared first, so that the sends of Opened and a follow in an error box's event loop do not
// come back here.
void XEditorMidi::FinishPendingOpen() {
    const std::function<void()> opened = std::exchange(PendingOpened, nullptr);
    if (!opened)
        return;
    OpenChosenDevices();
    opened();
}

void XEditorMidi::Choose(XDeviceSetting port, std::int32_t position) {
    FinishPendingOpen();
    const QStringList choices = Choices(port);
    const bool absentEntry = position > 0 && position == choices.size() - 1 &&
                             PresentPosition(port) == 0 && !ChosenName(port).isEmpty();
    Port(port).Close();
    Choice(port).Opened.clear();
    if (!absentEntry)
        SetChosenName(port, position > 0 ? choices.value(position) : QString());
    if (!ChosenName(port).isEmpty())
        OpenChosen(port);
}

void XEditorMidi::FollowDevices() {
    FinishPendingOpen();
    for (XDeviceSetting port : AllPorts)
        Guarded([&] { Port(port).ReadNames(); });
    for (XDeviceSetting port : AllPorts)
        Guarded([&] { Follow(port); });
}

// A port whose device has gone is closed, so that the device's return opens it anew: the
// connection to the device that went is dead even where the port itself lives on.
void XEditorMidi::Follow(XDeviceSetting port) {
    TPortChoice& choice = Choice(port);
    TMidiDevice& device = Port(port);
    const QStringList& names = device.Names();
    if (device.IsOpen() && !names.contains(choice.Opened)) {
        choice.Opened.clear();
        device.Close();
    }
    const std::int32_t position = PresentPosition(port);
    if (position == 0)
        choice.OpenFailed = false;
    if (position == 0 || device.IsOpen() || choice.OpenFailed)
        return;
    try {
        OpenPresent(port);
    } catch (...) {
        choice.OpenFailed = true;
        throw;
    }
}

// Device numbers count in the list as the service has it now, so the names are read first:
// without a watch they may be old. A device that has gone meanwhile is left absent.
void XEditorMidi::OpenChosen(XDeviceSetting port) {
    Port(port).ReadNames();
    OpenPresent(port);
}

void XEditorMidi::OpenPresent(XDeviceSetting port) {
    TMidiDevice& device = Port(port);
    const std::int32_t position = PresentPosition(port);
    if (position == 0)
        return;
    device.Open(position - 1);
    Choice(port).Opened = device.Names().value(position - 1);
}

std::int32_t XEditorMidi::PresentPosition(XDeviceSetting port) const {
    const QString& chosen = ChosenName(port);
    return chosen.isEmpty() ? 0 : ListPosition(Port(port).Names(), chosen);
}

bool XEditorMidi::IsOpen(XDeviceSetting port) {
    FinishPendingOpen();
    return Port(port).IsOpen();
}

void XEditorMidi::CloseAll() {
    PendingOpened = nullptr;
    for (XDeviceSetting port : AllPorts) {
        Choice(port).Opened.clear();
        Guarded([&] { Port(port).Close(); });
    }
}

XEditorMidi::TPortChoice& XEditorMidi::Choice(XDeviceSetting port) {
    return PortChoices[PortIndex(port)];
}

const XEditorMidi::TPortChoice& XEditorMidi::Choice(XDeviceSetting port) const {
    return PortChoices[PortIndex(port)];
}

TMidiDevice& XEditorMidi::Port(XDeviceSetting port) const {
    const std::array<TMidiDevice*, 3> ports{MidiIn.get(), MidiThru.get(), MidiOut.get()};
    return *ports[PortIndex(port)];
}

void XEditorMidi::SendControlChange(std::int32_t number, std::int32_t value) {
    FinishPendingOpen();
    if (ApplyingMessage)
        return;
    MidiOut->SendShort(ChannelStatus(ControlChangeStatus, Synthesizer.Channel), LowByte(number),
                       LowByte(value));
}

void XEditorMidi::SendLatestControlChange(std::int32_t number, std::int32_t value) {
    FinishPendingOpen();
    if (ApplyingMessage)
        return;
    MidiOut->SendLatestControl(ChannelStatus(ControlChangeStatus, Synthesizer.Channel),
                               LowByte(number), LowByte(value));
}

void XEditorMidi::SendProgramChange(std::int32_t slot) {
    FinishPendingOpen();
    if (ApplyingMessage)
        return;
    MidiOut->SendShort(ChannelStatus(ProgramChangeStatus, Synthesizer.Channel), LowByte(slot), 0);
}

void XEditorMidi::SendDump(const XPatch& patch, std::int32_t number) {
    FinishPendingOpen();
    if (ApplyingMessage)
        return;
    MidiOut->SendLong(BuildDump(patch, number, Synthesizer.DeviceID));
}

void XEditorMidi::SendRequest(std::int32_t number) {
    FinishPendingOpen();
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
    if (ShortMessages.Push(ShortMessage(status, data1, data2)))
        WakeForQueuedMessages();
}

// Safe beside the window thread's sends and device changes, none of which it waits for: a send
// that meets a close is dropped. A failed send has nowhere to go on this thread and loses the message; an output fault that
// lasts shows at the window thread's next send.
void XEditorMidi::ForwardThru(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    if (status >= FirstSystemStatus)
        return;
    if ((status & 0xF0) == ControlChangeStatus && CapturedThru.Captures(status & 0x0F, data1)) {
        if (ThruControls.Push({status, data1, data2}))
            WakeForThruControls();
        return;
    }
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
    while (const std::optional<ShortMessage> message = ShortMessages.Pop())
        Guarded([&] { Deliver(*message); });
}

void XEditorMidi::WakeForThruControls() {
    QMetaObject::invokeMethod(
        &WakeTarget, [this] { DeliverThruControls(); }, Qt::QueuedConnection);
}

void XEditorMidi::DeliverThruControls() {
    if (!Delivering)
        return;
    while (const std::optional<ShortMessage> message = ThruControls.Pop()) {
        if (OnThruControlChange)
            Guarded([&] { OnThruControlChange(*message); });
    }
}

void XEditorMidi::Deliver(const ShortMessage& message) {
    if ((message.Status() & 0x0F) != Synthesizer.Channel || !OnShortMessage)
        return;
    const TApplyingScope applying(ApplyingMessage);
    OnShortMessage(message);
}
