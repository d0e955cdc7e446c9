#include "midi/RtMidiService.h"

#include "midi/ReceiveBufferSlot.h"
#include "midi/ShortMessage.h"

#include <RtMidi.h>
#include <alsa/asoundlib.h>
#include <atomic>
#include <cstdlib>
#include <iostream>
#include <jack/jack.h>
#include <optional>
#include <streambuf>
#include <unistd.h>
#include <utility>

namespace {

// RtMidi's error types start at WARNING = 0, but a result code of 0 means success.
std::int32_t ResultCode(RtMidiError::Type Type) {
    return static_cast<std::int32_t>(Type) + 1;
}

bool Verbose() {
    return std::getenv("CORVANEL_MIDI_VERBOSE") != nullptr;
}

void IgnoreJackMessage(const char*) {}

void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// JACK and ALSA print their complaints to stderr unless told otherwise; the program reports
// failures through its own errors instead.
void SilenceLibraries() {
    static std::once_flag Once;
    std::call_once(Once, [] {
        if (Verbose())
            return;
        jack_set_error_function(IgnoreJackMessage);
        jack_set_info_function(IgnoreJackMessage);
        snd_lib_error_set_handler(IgnoreAlsaMessage);
    });
}

class DiscardingBuffer : public std::streambuf {
protected:
    int overflow(int Character) override { return Character; }
};

// RtMidi's constructors report to std::cerr before an error callback can be installed. Only the
// window thread makes RtMidi objects, and the program itself writes nothing to std::cerr.
class MutedStandardError {
public:
    MutedStandardError() : Lock(ConstructionMutex) {
        if (!Verbose())
            Previous = std::cerr.rdbuf(&Discarding);
    }
    ~MutedStandardError() {
        if (Previous)
            std::cerr.rdbuf(Previous);
    }

private:
    static inline std::mutex ConstructionMutex;
    std::lock_guard<std::mutex> Lock;
    DiscardingBuffer Discarding;
    std::streambuf* Previous = nullptr;
};

// Collects what RtMidi reports through its error callback during one call, so that the call can
// raise it as MidiError. Warnings count as failures too: RtMidi reports a full output buffer or
// a port that vanished as a warning and carries on.
class ErrorTrap {
public:
    template <typename Call> void Run(Call&& RtMidiCall) {
        {
            std::lock_guard Lock(TrapMutex);
            Caught.reset();
        }
        RtMidiCall();
        std::lock_guard Lock(TrapMutex);
        if (Caught)
            throw *std::exchange(Caught, std::nullopt);
    }

    static void Callback(RtMidiError::Type Type, const std::string& Text, void* Trap) {
        if (Verbose())
            std::cerr << Text << '\n';
        if (Type == RtMidiError::DEBUG_WARNING)
            return;
        auto& Self = *static_cast<ErrorTrap*>(Trap);
        std::lock_guard Lock(Self.TrapMutex);
        if (!Self.Caught)
            Self.Caught.emplace(ResultCode(Type), Text);
    }

private:
    std::mutex TrapMutex;
    std::optional<MidiError> Caught; // guarded by TrapMutex
};

RtMidi::Api RtMidiApi(MidiSystem System) {
    return System == MidiSystem::Alsa ? RtMidi::LINUX_ALSA : RtMidi::UNIX_JACK;
}

template <typename Port> std::unique_ptr<Port> MakePort(MidiSystem System, ErrorTrap& Trap) {
    SilenceLibraries();
    MutedStandardError Muted;
    try {
        auto Made = std::make_unique<Port>(RtMidiApi(System), RtMidiService::ClientName);
        Made->setErrorCallback(&ErrorTrap::Callback, &Trap);
        return Made;
    } catch (const RtMidiError& Error) {
        throw MidiError(ResultCode(Error.getType()), Error.getMessage());
    }
}

std::vector<std::string> PortNames(RtMidi& Port, ErrorTrap& Trap) {
    std::vector<std::string> Names;
    Trap.Run([&] {
        const unsigned Count = Port.getPortCount();
        for (unsigned Number = 0; Number < Count; ++Number)
            Names.push_back(Port.getPortName(Number));
    });
    return Names;
}

// The device lists of a port object may differ from the service's listing, which leaves out
// the program's own ports, so the port is found again by its name.
unsigned PortNumber(RtMidi& Port, ErrorTrap& Trap, const std::string& PortName) {
    const std::vector<std::string> Names = PortNames(Port, Trap);
    for (unsigned Number = 0; Number < Names.size(); ++Number) {
        if (Names[Number] == PortName)
            return Number;
    }
    throw MidiError(ResultCode(RtMidiError::INVALID_DEVICE),
                    "The MIDI device '" + PortName + "' is not available.");
}

bool AlsaAnswers() {
    if (access("/dev/snd/seq", R_OK | W_OK) != 0)
        return false;
    try {
        ErrorTrap Trap;
        MakePort<RtMidiIn>(MidiSystem::Alsa, Trap);
        return true;
    } catch (const MidiError&) {
        return false;
    }
}

bool JackAnswers() {
    SilenceLibraries();
    jack_status_t Status;
    jack_client_t* Probe = jack_client_open("CorvanelProbe", JackNoStartServer, &Status);
    if (!Probe)
        return false;
    jack_client_close(Probe);
    return true;
}

class RtMidiInputConnection : public MidiInputConnection {
public:
    RtMidiInputConnection(MidiSystem System, const std::string& PortName,
                          MidiInputHandler InputHandler)
        : Handler(std::move(InputHandler)), In(MakePort<RtMidiIn>(System, Trap)) {
        In->ignoreTypes(false, false, false);
        In->setCallback(&Received, this);
        const unsigned Number = PortNumber(*In, Trap, PortName);
        Trap.Run([&] { In->openPort(Number, "Input"); });
    }

    void AddBuffer(MidiBufferHeader& Buffer) override { Slot.Add(Buffer); }
    // RtMidi delivers from the moment the port opens; input counts from Start on.
    void Start() override { Started = true; }
    void Stop() override { Started = false; }
    void Reset() override { Slot.ReturnQueued(Handler); }
    // Destroying RtMidi's object ends its client and waits for its input thread.
    void Close() override {
        Trap.Run([this] { In->closePort(); });
        In.reset();
    }

private:
    static void Received(double, std::vector<unsigned char>* Message, void* Connection) {
        auto& Self = *static_cast<RtMidiInputConnection*>(Connection);
        if (!Self.Started || Message->empty())
            return;
        const std::span<const std::uint8_t> Bytes(Message->data(), Message->size());
        if (Bytes[0] == 0xF0)
            Self.Slot.Deliver(Bytes, Self.Handler);
        else
            Self.Handler({MidiInputEvent::Kind::Data,
                          Bytes.first(std::min<std::size_t>(3, Bytes.size())), nullptr});
    }

    const MidiInputHandler Handler;
    ReceiveBufferSlot Slot;
    std::atomic<bool> Started = false;
    ErrorTrap Trap;
    // Declared last, so that it goes first and no callback finds the members above gone.
    std::unique_ptr<RtMidiIn> In;
};

class RtMidiOutputConnection : public MidiOutputConnection {
public:
    RtMidiOutputConnection(MidiSystem System, const std::string& PortName)
        : Out(MakePort<RtMidiOut>(System, Trap)) {
        const unsigned Number = PortNumber(*Out, Trap, PortName);
        Trap.Run([&] { Out->openPort(Number, "Output"); });
    }

    void SendShort(std::uint32_t Message) override {
        const ShortMessage Short(Message);
        if (Short.Bytes().empty())
            throw MidiError(ResultCode(RtMidiError::INVALID_PARAMETER),
                            "The status byte of the short message is not valid.");
        Trap.Run([&] { Out->sendMessage(Short.Bytes().data(), Short.Bytes().size()); });
    }
    void SendLong(std::span<const std::uint8_t> Bytes) override {
        Trap.Run([&] { Out->sendMessage(Bytes.data(), Bytes.size()); });
    }
    void Close() override {
        Trap.Run([this] { Out->closePort(); });
        Out.reset();
    }

private:
    ErrorTrap Trap;
    std::unique_ptr<RtMidiOut> Out;
};

} // namespace

MidiSystem ChooseMidiApi() {
    const char* Chosen = std::getenv("CORVANEL_MIDI_API");
    const std::string Name = Chosen ? Chosen : "";
    if (Name == "none")
        return MidiSystem::None;
    if (Name == "alsa")
        return AlsaAnswers() ? MidiSystem::Alsa : MidiSystem::None;
    if (Name == "jack")
        return JackAnswers() ? MidiSystem::Jack : MidiSystem::None;
    if (AlsaAnswers())
        return MidiSystem::Alsa;
    return JackAnswers() ? MidiSystem::Jack : MidiSystem::None;
}

const char* MidiSystemName(MidiSystem System) {
    switch (System) {
    case MidiSystem::Alsa:
        return "alsa";
    case MidiSystem::Jack:
        return "jack";
    case MidiSystem::None:
        break;
    }
    return "none";
}

RtMidiService::RtMidiService(MidiSystem Chosen) : Api(Chosen) {}

int RtMidiService::InputCount() {
    std::lock_guard Lock(ListMutex);
    InputsListed = false;
    return static_cast<int>(Listing(true).size());
}

std::string RtMidiService::InputName(int DeviceId) {
    std::lock_guard Lock(ListMutex);
    return Device(true, DeviceId).Name;
}

int RtMidiService::OutputCount() {
    std::lock_guard Lock(ListMutex);
    OutputsListed = false;
    return static_cast<int>(Listing(false).size());
}

std::string RtMidiService::OutputName(int DeviceId) {
    std::lock_guard Lock(ListMutex);
    return Device(false, DeviceId).Name;
}

std::unique_ptr<MidiInputConnection> RtMidiService::OpenInput(int DeviceId,
                                                              MidiInputHandler Handler) {
    std::unique_lock Lock(ListMutex);
    const MidiDeviceEntry Entry = Device(true, DeviceId);
    Lock.unlock();
    return std::make_unique<RtMidiInputConnection>(Api, Entry.PortName, std::move(Handler));
}

std::unique_ptr<MidiOutputConnection> RtMidiService::OpenOutput(int DeviceId) {
    std::unique_lock Lock(ListMutex);
    const MidiDeviceEntry Entry = Device(false, DeviceId);
    Lock.unlock();
    return std::make_unique<RtMidiOutputConnection>(Api, Entry.PortName);
}

std::vector<MidiDeviceEntry>& RtMidiService::Listing(bool Inputs) {
    std::vector<MidiDeviceEntry>& Devices = Inputs ? InputDevices : OutputDevices;
    bool& Listed = Inputs ? InputsListed : OutputsListed;
    if (!Listed)
        Devices = List(Inputs);
    Listed = true;
    return Devices;
}

MidiDeviceEntry RtMidiService::Device(bool Inputs, int DeviceId) {
    if (Api == MidiSystem::None)
        throw MidiError(ResultCode(RtMidiError::NO_DEVICES_FOUND), "No MIDI service is available.");
    const std::vector<MidiDeviceEntry>& Devices = Listing(Inputs);
    if (DeviceId < 0 || static_cast<std::size_t>(DeviceId) >= Devices.size())
        throw MidiError(ResultCode(RtMidiError::INVALID_DEVICE),
                        std::string("There is no MIDI ") + (Inputs ? "input" : "output") +
                            " device number " + std::to_string(DeviceId) + ".");
    return Devices[DeviceId];
}

std::vector<MidiDeviceEntry> RtMidiService::List(bool Inputs) {
    if (Api == MidiSystem::None)
        return {};
    ErrorTrap Trap;
    const std::vector<std::string> Names = Inputs
                                               ? PortNames(*MakePort<RtMidiIn>(Api, Trap), Trap)
                                               : PortNames(*MakePort<RtMidiOut>(Api, Trap), Trap);
    return ListDevices(Names, Api == MidiSystem::Alsa, ClientName);
}
