#include "midi/TMidiInput.h"

#include "util/Clock.h"

namespace {

// The wait after starting input before short messages count; the service may still hand over
// what was pending at the device before the port was opened.
constexpr int StartupMilliseconds = 100;

} // namespace

TMidiInput::TMidiInput(std::shared_ptr<MidiService> MidiServiceUsed)
    : TMidiDevice(std::move(MidiServiceUsed)),
      CallbackContext(std::make_unique<TCallbackContext>()),
      SysExData(std::make_unique<TSysExData>()) {
    int Count = 0;
    try {
        Count = Check([this] { return Service->InputCount(); });
    } catch (const MidiError&) {
        Count = 0;
    }
    // A device that cannot describe itself is left out; the port is still usable.
    for (int Device = 0; Device < Count; ++Device) {
        try {
            DeviceNames.append(
                QString::fromStdString(Check([&] { return Service->InputName(Device); })));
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

void TMidiInput::Open(int DeviceId) {
    if (Handle)
        return;
    IsActive = false;
    LastDeviceId = DeviceId;
    *CallbackContext = {this, DeviceId};
    Handle = Check([&] {
        return Service->OpenInput(DeviceId,
                                  [Context = CallbackContext.get()](const MidiInputEvent& Event) {
                                      Callback(Context, Event);
                                  });
    });
    SysExData->Header = {};
    SysExData->Header.BufferLength = TSysExData::BufferSize;
    SysExData->Header.Data = SysExData->Buffer.data();
    SysExData->Stream.Clear();
    {
        std::lock_guard Lock(CallbackMutex);
        Receiving = Handle.get();
    }
    Check([this] { Handle->AddBuffer(SysExData->Header); });
    Check([this] { Handle->Start(); });
    CurrentClock().Sleep(StartupMilliseconds);
    IsActive = true;
}

void TMidiInput::Close() {
    if (!Handle)
        return;
    {
        std::lock_guard Lock(CallbackMutex);
        Receiving = nullptr;
        IsActive = false;
    }
    Check([this] { Handle->Stop(); });
    // The buffer that the reset hands back finds the port closing and is not queued again.
    Check([this] { Handle->Reset(); });
    Check([this] { Handle->Close(); });
    Handle.reset();
}

void TMidiInput::Callback(const TCallbackContext* Context, const MidiInputEvent& Event) {
    if (!Context || !Context->Port)
        return;
    TMidiInput& Port = *Context->Port;
    std::lock_guard Lock(Port.CallbackMutex);
    if (!Port.Receiving)
        return;
    // An exception cannot travel into the service's thread; a failing handler loses its message.
    try {
        if (Event.Type == MidiInputEvent::Kind::Data)
            Port.ReceiveShort(Event.Bytes);
        else
            Port.ReceiveLong();
    } catch (...) {
    }
}

void TMidiInput::ReceiveShort(std::span<const std::uint8_t> Bytes) {
    if (!IsActive || !OnShortMessage || Bytes.empty())
        return;
    OnShortMessage(Bytes[0], Bytes.size() > 1 ? Bytes[1] : 0, Bytes.size() > 2 ? Bytes[2] : 0);
}

void TMidiInput::ReceiveLong() {
    MidiBufferHeader& Header = SysExData->Header;
    if (Header.BytesRecorded == 0)
        return;
    SysExData->Stream.Write({SysExData->Buffer.data(), Header.BytesRecorded});
    if (Header.Flags & MidiBufferHeader::Done) {
        SysExData->Stream.SetPosition(0);
        if (OnSysEx)
            OnSysEx(SysExData->Stream);
        SysExData->Stream.Clear();
    }
    Header.BytesRecorded = 0;
    Header.Flags = 0;
    // A failure here has nowhere to go but LastError; the port then receives no System Exclusive
    // bytes until it is opened again.
    try {
        Check([this] { Receiving->AddBuffer(SysExData->Header); });
    } catch (const MidiError&) {
    }
}
