/*
 * Opens a virtual output and a virtual input through RtMidi and carries messages between them and
 * the caller. Errors that RtMidi reports through its callback wait in an XRtMidiErrors for each
 * direction until Check raises them on the calling thread. Each direction also has a mutex and an
 * open flag, which decide whether a message still passes while the ports open or close.
 */
#include "EmulatorPorts.h"

#include <RtMidi.h>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <utility>

// What RtMidi reports through its error callback during a call, raised by Check after the call
// instead of going to stderr. Debug warnings are only chatter.
class XRtMidiErrors {
public:
    static void Callback(RtMidiError::Type type, const std::string& text, void* errors) {
        if (type == RtMidiError::DEBUG_WARNING)
            return;
        auto& self = *static_cast<XRtMidiErrors*>(errors);
        std::lock_guard lock(self.ErrorMutex);
        // The first error is kept until Check takes it; later ones are dropped.
        if (!self.Caught)
            self.Caught = text;
    }

    void Check() {
        std::lock_guard lock(ErrorMutex);
        // The exchange empties Caught, so an error is raised once and does not spoil the next
        // call.
        if (Caught)
            throw std::runtime_error(*std::exchange(Caught, std::nullopt));
    }

private:
    std::mutex ErrorMutex;
    std::optional<std::string> Caught; // guarded by ErrorMutex
};

namespace {

std::string NoSystemText() {
    const char* chosen = std::getenv("CORVANEL_MIDI_API");
    const std::string name = chosen ? chosen : "";
    if (name == "none")
        return "CORVANEL_MIDI_API is none, so there are no ports to open";
    if (name == "alsa" || name == "jack")
        return "CORVANEL_MIDI_API chooses " + name + ", which does not answer";
    return "No MIDI system answers: neither the ALSA sequencer nor a JACK server";
}

RtMidi::Api RtMidiApi(MidiSystem system) {
    if (system == MidiSystem::None)
        throw std::runtime_error(NoSystemText());
    return system == MidiSystem::Alsa ? RtMidi::LINUX_ALSA : RtMidi::UNIX_JACK;
}

// RtMidi keeps the address of errors, so that object must outlive the port.
template <typename Port> std::unique_ptr<Port> MakePort(MidiSystem system, XRtMidiErrors& errors) {
    try {
        auto made = std::make_unique<Port>(RtMidiApi(system), TEmulatorPorts::PortName);
        made->setErrorCallback(&XRtMidiErrors::Callback, &errors);
        return made;
    } catch (const RtMidiError& error) {
        throw std::runtime_error(error.getMessage());
    }
}

} // namespace

TEmulatorPorts::TEmulatorPorts(MidiSystem system)
    : System(system), InputErrors(std::make_unique<XRtMidiErrors>()),
      OutputErrors(std::make_unique<XRtMidiErrors>()) {}

TEmulatorPorts::~TEmulatorPorts() {
    CloseInput();
    CloseOutput();
}

// The output opens first, so that a reply can leave as soon as the input delivers a message.
void TEmulatorPorts::Open() {
    Out = MakePort<RtMidiOut>(System, *OutputErrors);
    Out->openVirtualPort(PortName);
    OutputErrors->Check();
    {
        std::lock_guard lock(OutputMutex);
        OutputOpen = true;
    }
    In = MakePort<RtMidiIn>(System, *InputErrors);
    // Timing clock and active sensing would flood the trace; System Exclusive must come in.
    In->ignoreTypes(false, true, true);
    // Set before the port opens, because RtMidi would otherwise put arriving messages in its own
    // queue. Arrived drops what comes before InputOpen is set.
    In->setCallback(&TEmulatorPorts::Arrived, this);
    In->openVirtualPort(PortName);
    InputErrors->Check();
    std::lock_guard lock(InputMutex);
    InputOpen = true;
}

void TEmulatorPorts::CloseInput() {
    {
        std::lock_guard lock(InputMutex);
        InputOpen = false;
    }
    // Done without InputMutex: closing may wait for RtMidi's thread, which may itself be waiting
    // for that mutex in Arrived.
    In.reset();
}

void TEmulatorPorts::CloseOutput() {
    std::lock_guard lock(OutputMutex);
    OutputOpen = false;
    Out.reset();
}

void TEmulatorPorts::Send(std::span<const std::uint8_t> message) {
    std::lock_guard lock(OutputMutex);
    if (!OutputOpen)
        return;
    Out->sendMessage(message.data(), message.size());
    OutputErrors->Check();
}

// OnMessage runs with InputMutex held, so it must not call CloseInput, which would wait for the
// same mutex forever.
void TEmulatorPorts::Arrived(double, std::vector<unsigned char>* message, void* ports) {
    auto& self = *static_cast<TEmulatorPorts*>(ports);
    std::lock_guard lock(self.InputMutex);
    if (self.InputOpen && self.OnMessage && !message->empty())
        self.OnMessage(*message);
}
