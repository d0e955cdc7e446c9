#pragma once

#include "midi/RtMidiService.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>

class RtMidiIn;
class RtMidiOut;
class XRtMidiErrors;

// The emulator's virtual input and output ports, both named "Corvanel Emulator", which other
// programs connect to. The editor's ports only connect to ports that exist, so these stand
// directly on RtMidi, with the MIDI system that the editor would choose: RtMidi makes one client
// per port, which under JACK gives the names other programs know ("Corvanel Emulator" for the
// output, opened first, and "Corvanel Emulator-01" for the input).
class TEmulatorPorts {
public:
    static constexpr const char* PortName = "Corvanel Emulator";

    explicit TEmulatorPorts(MidiSystem system);
    ~TEmulatorPorts();
    TEmulatorPorts(const TEmulatorPorts&) = delete;
    TEmulatorPorts& operator=(const TEmulatorPorts&) = delete;

    // Each complete message that arrives, on RtMidi's thread; it must not wait long, because
    // under JACK that thread is the server's process cycle. Set it before Open.
    std::function<void(std::span<const std::uint8_t> message)> OnMessage;

    // Opens both ports; raises std::runtime_error with RtMidi's text.
    void Open();
    // No call of OnMessage runs after it returns.
    void CloseInput();
    void CloseOutput();
    // Safe from any thread; after CloseOutput the message is dropped.
    void Send(std::span<const std::uint8_t> message);

private:
    static void Arrived(double stamp, std::vector<unsigned char>* message, void* ports);

    const MidiSystem System;
    // Filled by RtMidi's error callback, which may run on its thread; each guards itself.
    std::unique_ptr<XRtMidiErrors> InputErrors;
    std::unique_ptr<XRtMidiErrors> OutputErrors;
    std::unique_ptr<RtMidiIn> In;
    std::unique_ptr<RtMidiOut> Out;
    // RtMidi's JACK backend closes without waiting for a callback that is running, so the
    // callback checks InputOpen under InputMutex, which CloseInput takes first.
    std::mutex InputMutex;
    bool InputOpen = false; // guarded by InputMutex
    // RtMidi does not send safely from two threads at once.
    std::mutex OutputMutex;
    bool OutputOpen = false; // guarded by OutputMutex
};
