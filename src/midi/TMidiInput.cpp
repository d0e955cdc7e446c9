#include "midi/TMidiInput.h"

#include "util/Clock.h"

namespace {

// The pause after starting input before short messages count; the service may still hand over
// what was pending at the device before the port was opened. It runs on the clock while the
// caller goes on: the window paints without waiting for it.
constexpr int StartupMilliseconds = 100;

} // namespace

TMidiInput::TMidiInput(std::shared_ptr<MidiService> midiServiceUsed)
    : TMidiDevice(std::move(midiServiceUsed)),
      CallbackContext(std::make_unique<TCallbackContext>()),
      SysExData(std::make_unique<TSysExData>()) {
    if (Service->Ready())
        ReadNames();
}

void TMidiInput::ReadNames() {
    DeviceNames.clear();
    int count = 0;
    try {
        count = Check([this] { return Service->InputCount(); });
    } catch (const MidiError&) {
        count = 0;
    }
    // A device that cannot describe itself is left out; the port is still usable.
    for (int device = 0; device < count; ++device) {
        try {
            DeviceNames.append(
                QString::fromStdString(Check([&] { return Service->InputName(device); })));
        } catch (const MidiError&) {
        }
    }
}

TMidiInput::~TMidiInput() {
    try {
        Close();
    } catch (const MidiError&) {
        // A destructor cannot report; dropping the connection below still ends the callbacks.
    }
    Handle.reset();
}

void TMidiInput::Open(int deviceId) {
    if (Handle)
        return;
    SettledAt = Unsettled;
    LastDeviceId = deviceId;
    *CallbackContext = {this, deviceId};
    Handle = Check([&] {
        return Service->OpenInput(deviceId,
                                  [context = CallbackContext.get()](const MidiInputEvent& event) {
                                      Callback(context, event);
                                  });
    });
    SysExData->Header = {};
    SysExData->Header.BufferLength = TSysExData::BufferSize;
    SysExData->Header.Data = SysExData->Buffer.data();
    SysExData->Stream.Clear();
    {
        std::lock_guard lock(CallbackMutex);
        Receiving = Handle.get();
    }
    Check([this] { Handle->AddBuffer(SysExData->Header); });
    Check([this] { Handle->Start(); });
    SettledAt = CurrentClock().StartPause(StartupMilliseconds);
}

bool TMidiInput::Active() const {
    return IsOpen() && Settled();
}

bool TMidiInput::Settled() const {
    const std::int64_t at = SettledAt;
    return at != Unsettled && CurrentClock().TickCount() >= at;
}

void TMidiInput::Close() {
    if (!Handle)
        return;
    {
        std::lock_guard lock(CallbackMutex);
        Receiving = nullptr;
        SettledAt = Unsettled;
    }
    Check([this] { Handle->Stop(); });
    // The buffer that the reset hands back finds the port closing and is not queued again.
    Check([this] { Handle->Reset(); });
    Check([this] { Handle->Close(); });
    Handle.reset();
}

void TMidiInput::Callback(const TCallbackContext* context, const MidiInputEvent& event) {
    if (!context || !context->Port)
        return;
    TMidiInput& port = *context->Port;
    std::lock_guard lock(port.CallbackMutex);
    if (!port.Receiving)
        return;
    // An exception cannot travel into the service's thread; a failing handler loses its message.
    try {
        if (event.Type == MidiInputEvent::Kind::Data)
            port.ReceiveShort(event.Bytes);
        else
            port.ReceiveLong();
    } catch (...) {
    }
}

void TMidiInput::ReceiveShort(std::span<const std::uint8_t> bytes) {
    if (!OnShortMessage || bytes.empty() || !Settled())
        return;
    OnShortMessage(bytes[0], bytes.size() > 1 ? bytes[1] : 0, bytes.size() > 2 ? bytes[2] : 0);
}

void TMidiInput::ReceiveLong() {
    MidiBufferHeader& header = SysExData->Header;
    if (header.BytesRecorded == 0)
        return;
    SysExData->Stream.Write({SysExData->Buffer.data(), header.BytesRecorded});
    if (header.Flags & MidiBufferHeader::Done) {
        SysExData->Stream.SetPosition(0);
        if (OnSysEx)
            OnSysEx(SysExData->Stream);
        SysExData->Stream.Clear();
    }
    header.BytesRecorded = 0;
    header.Flags = 0;
    // A failure here has nowhere to go but LastError; the port then receives no System Exclusive
    // bytes until it is opened again.
    try {
        Check([this] { Receiving->AddBuffer(SysExData->Header); });
    } catch (const MidiError&) {
    }
}
