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
    static void Callback(RtMidiError::Type Type, const std::string& Text, void* Errors) {
        if (Type == RtMidiError::DEBUG_WARNING)
            return;
        auto& Self = *static_cast<XRtMidiErrors*>(Errors);
        std::lock_guard Lock(Self.ErrorMutex);
        if (!Self.Caught)
            Self.Caught = Text;
    }

    void Check() {
        std::lock_guard Lock(ErrorMutex);
        if (Caught)
            throw std::runtime_error(*std::exchange(Caught, std::nullopt));
    }

private:
    std::mutex ErrorMutex;
    std::optional<std::string> Caught; // guarded by ErrorMutex
};

namespace {

std::string NoSystemText() {
    const char* Chosen = std::getenv("CORVANEL_MIDI_API");
    const std::string Name = Chosen ? Chosen : "";
    if (Name == "none")
        return "CORVANEL_MIDI_API is none, so there are no ports to open";
    if (Name == "alsa" || Name == "jack")
        return "CORVANEL_MIDI_API chooses " + Name + ", which does not answer";
    return "No MIDI system answers: neither the ALSA sequencer nor a JACK server";
}

RtMidi::Api RtMidiApi(MidiSystem System) {
    if (System == MidiSystem::None)
        throw std::runtime_error(NoSystemText());
    return System == MidiSystem::Alsa ? RtMidi::LINUX_ALSA : RtMidi::UNIX_JACK;
}

template <typename Port> std::unique_ptr<Port> MakePort(MidiSystem System, XRtMidiErrors& Errors) {
    try {
        auto Made = std::make_unique<Port>(RtMidiApi(System), TEmulatorPorts::PortName);
        Made->setErrorCallback(&XRtMidiErrors::Callback, &Errors);
        return Made;
    } catch (const RtMidiError& Error) {
        throw std::runtime_error(Error.getMessage());
    }
}

} // namespace

TEmulatorPorts::TEmulatorPorts(MidiSystem System)
    : System(System), InputErrors(std::make_unique<XRtMidiErrors>()),
      OutputErrors(std::make_unique<XRtMidiErrors>()) {}

TEmulatorPorts::~TEmulatorPorts() {
    CloseInput();
    CloseOutput();
}

void TEmulatorPorts::Open() {
    Out = MakePort<RtMidiOut>(System, *OutputErrors);
    Out->openVirtualPort(PortName);
    OutputErrors->Check();
    {
        std::lock_guard Lock(OutputMutex);
        OutputOpen = true;
    }
    In = MakePort<RtMidiIn>(System, *InputErrors);
    // Timing clock and active sensing would flood the trace; System Exclusive must come in.
    In->ignoreTypes(false, true, true);
    In->setCallback(&TEmulatorPorts::Arrived, this);
    In->openVirtualPort(PortName);
    InputErrors->Check();
    std::lock_guard Lock(InputMutex);
    InputOpen = true;
}

void TEmulatorPorts::CloseInput() {
    {
        std::lock_guard Lock(InputMutex);
        InputOpen = false;
    }
    In.reset();
}

void TEmulatorPorts::CloseOutput() {
    std::lock_guard Lock(OutputMutex);
    OutputOpen = false;
    Out.reset();
}

void TEmulatorPorts::Send(std::span<const std::uint8_t> Message) {
    std::lock_guard Lock(OutputMutex);
    if (!OutputOpen)
        return;
    Out->sendMessage(Message.data(), Message.size());
    OutputErrors->Check();
}

void TEmulatorPorts::Arrived(double, std::vector<unsigned char>* Message, void* Ports) {
    auto& Self = *static_cast<TEmulatorPorts*>(Ports);
    std::lock_guard Lock(Self.InputMutex);
    if (Self.InputOpen && Self.OnMessage && !Message->empty())
        Self.OnMessage(*Message);
}
