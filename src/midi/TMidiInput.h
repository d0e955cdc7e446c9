#pragma once

#include "midi/TMidiDevice.h"
#include "midi/TSysExData.h"

#include <atomic>
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

// An input port. Short messages go to OnShortMessage and System Exclusive bytes to OnSysEx,
// both on the service's thread; assign them while the port is closed. A handler must not
// throw, must not wait for the window thread and must never close its own port.
class TMidiInput : public TMidiDevice {
public:
    explicit TMidiInput(std::shared_ptr<MidiService> midiServiceUsed);
    ~TMidiInput() override;

    // Opens device DeviceId and starts input, without waiting. Short messages of the first
    // 100 ms are dropped: the port turns Active only once that pause has passed.
    void Open(int deviceId) override;
    // Returns only when no handler of this port runs any more; none starts afterwards.
    void Close() override;
    bool IsOpen() const override { return Handle != nullptr; }
    bool Active() const;
    void ReadNames() override;

    // Every short message while Active; missing data bytes are 0.
    std::function<void(std::uint8_t status, std::uint8_t data1, std::uint8_t data2)> OnShortMessage;
    // System Exclusive bytes in pieces of at most 4096 bytes; a long message comes as several
    // calls, which the receiver puts together. Read the stream from position 0 to its size and
    // do not keep it.
    std::function<void(TMemoryStream& stream)> OnSysEx;

private:
    // What the service hands back to the callback: this port and the device it opened.
    struct TCallbackContext {
        TMidiInput* Port = nullptr;
        int DeviceId = -1;
    };

    static void Callback(const TCallbackContext* context, const MidiInputEvent& event);
    void ReceiveShort(std::span<const std::uint8_t> bytes);
    bool Settled() const;
    void ReceiveLong();

    std::unique_ptr<TCallbackContext> CallbackContext;
    std::unique_ptr<TSysExData> SysExData;
    static constexpr std::int64_t Unsettled = INT64_MAX;
    // The tick count at which the pause after the open ends; Unsettled while closed or opening.
    std::atomic<std::int64_t> SettledAt = Unsettled;
    // Taken by every callback and by Close, so that Close waits for a running callback.
    std::mutex CallbackMutex;
    // The open device while callbacks may deliver; guarded by CallbackMutex.
    MidiInputConnection* Receiving = nullptr;
    // Declared last, so that it is gone before the buffer and the context it calls back with.
    std::unique_ptr<MidiInputConnection> Handle;
};
