#include "midi/RtMidiService.h"

#include "midi/AlsaAnnounceWatch.h"
#include "midi/MidiLibraries.h"
#include "midi/ReceiveBufferSlot.h"
#include "midi/ShortMessage.h"

#include <RtMidi.h>
#include <atomic>
#include <iostream>
#include <optional>
#include <utility>

namespace {

// RtMidi's error types start at WARNING = 0, but a result code of 0 means success.
std::int32_t ResultCode(RtMidiError::Type type) {
    return static_cast<std::int32_t>(type) + 1;
}

// Collects what RtMidi reports through its error callback during one call, so that the call can
// raise it as MidiError. Warnings count as failures too: RtMidi reports a full output buffer or
// a port that vanished as a warning and carries on.
class ErrorTrap {
public:
    template <typename Call> void Run(Call&& rtMidiCall) {
        {
            std::lock_guard lock(TrapMutex);
            Caught.reset();
        }
        rtMidiCall();
        std::lock_guard lock(TrapMutex);
        if (Caught)
            throw *std::exchange(Caught, std::nullopt);
    }

    static void Callback(RtMidiError::Type type, const std::string& text, void* trap) {
        if (MidiVerbose())
            std::cerr << text << '\n';
        if (type == RtMidiError::DEBUG_WARNING)
            return;
        auto& self = *static_cast<ErrorTrap*>(trap);
        std::lock_guard lock(self.TrapMutex);
        if (!self.Caught)
            self.Caught.emplace(ResultCode(type), text);
    }

private:
    std::mutex TrapMutex;
    std::optional<MidiError> Caught; // guarded by TrapMutex
};

RtMidi::Api RtMidiApi(MidiSystem system) {
    return system == MidiSystem::Alsa ? RtMidi::LINUX_ALSA : RtMidi::UNIX_JACK;
}

// RtMidi reports a failing constructor on std::cerr, before its error callback can be set, so
// the service is made only for a system that answered (AlsaAnswers, a JACK client of ours).
template <typename Port> std::unique_ptr<Port> MakePort(MidiSystem system, ErrorTrap& trap) {
    SilenceMidiLibraries();
    try {
        auto made = std::make_unique<Port>(RtMidiApi(system), RtMidiService::ClientName);
        made->setErrorCallback(&ErrorTrap::Callback, &trap);
        return made;
    } catch (const RtMidiError& error) {
        throw MidiError(ResultCode(error.getType()), error.getMessage());
    }
}

std::vector<std::string> PortNames(RtMidi& port, ErrorTrap& trap) {
    std::vector<std::string> names;
    trap.Run([&] {
        const unsigned count = port.getPortCount();
        for (unsigned number = 0; number < count; ++number)
            names.push_back(port.getPortName(number));
    });
    return names;
}

// The device lists of a port object may differ from the service's listing, which leaves out
// the program's own ports, so the port is found again by its name.
unsigned PortNumber(RtMidi& port, ErrorTrap& trap, const std::string& portName) {
    const std::vector<std::string> names = PortNames(port, trap);
    for (unsigned number = 0; number < names.size(); ++number) {
        if (names[number] == portName)
            return number;
    }
    throw MidiError(ResultCode(RtMidiError::INVALID_DEVICE),
                    "The MIDI device '" + portName + "' is not available.");
}

class RtMidiInputConnection : public MidiInputConnection {
public:
    RtMidiInputConnection(MidiSystem system, const std::string& portName,
                          MidiInputHandler inputHandler)
        : Handler(std::move(inputHandler)), In(MakePort<RtMidiIn>(system, Trap)) {
        In->ignoreTypes(false, false, false);
        In->setCallback(&Received, this);
        const unsigned number = PortNumber(*In, Trap, portName);
        Trap.Run([&] { In->openPort(number, "Input"); });
    }

    void AddBuffer(MidiBufferHeader& buffer) override { Slot.Add(buffer); }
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
    static void Received(double, std::vector<unsigned char>* message, void* connection) {
        auto& self = *static_cast<RtMidiInputConnection*>(connection);
        if (!self.Started || message->empty())
            return;
        const std::span<const std::uint8_t> bytes(message->data(), message->size());
        if (bytes[0] == 0xF0)
            self.Slot.Deliver(bytes, self.Handler);
        else
            self.Handler({MidiInputEvent::Kind::Data,
                          bytes.first(std::min<std::size_t>(3, bytes.size())), nullptr});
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
    RtMidiOutputConnection(MidiSystem system, const std::string& portName)
        : Out(MakePort<RtMidiOut>(system, Trap)) {
        const unsigned number = PortNumber(*Out, Trap, portName);
        Trap.Run([&] { Out->openPort(number, "Output"); });
    }

    void SendShort(std::uint32_t message) override {
        const ShortMessage shortMessage(message);
        if (shortMessage.Bytes().empty())
            throw MidiError(ResultCode(RtMidiError::INVALID_PARAMETER),
                            "The status byte of the short message is not valid.");
        Trap.Run(
            [&] { Out->sendMessage(shortMessage.Bytes().data(), shortMessage.Bytes().size()); });
    }
    void SendLong(std::span<const std::uint8_t> bytes) override {
        Trap.Run([&] { Out->sendMessage(bytes.data(), bytes.size()); });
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

RtMidiService::RtMidiService(MidiSystem chosen, MidiNote note)
    : Api(chosen), Reason(std::move(note)) {
    if (Api != MidiSystem::Alsa)
        return;
    try {
        Announcements = std::make_unique<AlsaAnnounceWatch>(
            [this](MidiSystemChange change) { Changed(change); });
    } catch (const MidiError&) {
        // Without the announce port every count lists the devices again.
    }
}

RtMidiService::~RtMidiService() {
    Announcements.reset();
}

void RtMidiService::Changed(MidiSystemChange change) {
    ListingStale = true;
    Report(change);
}

int RtMidiService::InputCount() {
    std::lock_guard lock(ListMutex);
    if (!Announcements || ListingStale.exchange(false))
        InputsListed = OutputsListed = false;
    return static_cast<int>(Listing(true).size());
}

std::string RtMidiService::InputName(int deviceId) {
    std::lock_guard lock(ListMutex);
    return Device(true, deviceId).Name;
}

int RtMidiService::OutputCount() {
    std::lock_guard lock(ListMutex);
    if (!Announcements || ListingStale.exchange(false))
        InputsListed = OutputsListed = false;
    return static_cast<int>(Listing(false).size());
}

std::string RtMidiService::OutputName(int deviceId) {
    std::lock_guard lock(ListMutex);
    return Device(false, deviceId).Name;
}

std::unique_ptr<MidiInputConnection> RtMidiService::OpenInput(int deviceId,
                                                              MidiInputHandler handler) {
    std::unique_lock lock(ListMutex);
    const MidiDeviceEntry entry = Device(true, deviceId);
    lock.unlock();
    return std::make_unique<RtMidiInputConnection>(Api, entry.PortName, std::move(handler));
}

std::unique_ptr<MidiOutputConnection> RtMidiService::OpenOutput(int deviceId) {
    std::unique_lock lock(ListMutex);
    const MidiDeviceEntry entry = Device(false, deviceId);
    lock.unlock();
    return std::make_unique<RtMidiOutputConnection>(Api, entry.PortName);
}

std::vector<MidiDeviceEntry>& RtMidiService::Listing(bool inputs) {
    std::vector<MidiDeviceEntry>& devices = inputs ? InputDevices : OutputDevices;
    bool& listed = inputs ? InputsListed : OutputsListed;
    if (!listed)
        devices = List(inputs);
    listed = true;
    return devices;
}

MidiDeviceEntry RtMidiService::Device(bool inputs, int deviceId) {
    if (Api == MidiSystem::None)
        throw MidiError(ResultCode(RtMidiError::NO_DEVICES_FOUND),
                        Reason.Text.empty() ? "No MIDI service is available." : Reason.Text);
    const std::vector<MidiDeviceEntry>& devices = Listing(inputs);
    if (deviceId < 0 || static_cast<std::size_t>(deviceId) >= devices.size())
        throw MidiError(ResultCode(RtMidiError::INVALID_DEVICE),
                        std::string("There is no MIDI ") + (inputs ? "input" : "output") +
                            " device number " + std::to_string(deviceId) + ".");
    return devices[deviceId];
}

std::vector<MidiDeviceEntry> RtMidiService::List(bool inputs) {
    if (Api == MidiSystem::None)
        return {};
    ErrorTrap trap;
    const std::vector<std::string> names = inputs
                                               ? PortNames(*MakePort<RtMidiIn>(Api, trap), trap)
                                               : PortNames(*MakePort<RtMidiOut>(Api, trap), trap);
    return ListDevices(names, Api == MidiSystem::Alsa, ClientName);
}
