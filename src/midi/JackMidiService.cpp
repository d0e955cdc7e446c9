#include "midi/JackMidiService.h"

#include "midi/MidiLibraries.h"
#include "midi/ReceiveBufferSlot.h"
#include "midi/ShortMessage.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <future>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

enum ResultCodes : std::int32_t {
    ServerGoneCode = 10,
    NoDeviceCode = 11,
    PortCode = 12,
    BadMessageCode = 13,
};

// JACK 2 keeps its server sockets here on Linux, named jack_<server>_<uid>_0.
constexpr const char* JackDirectory = "/dev/shm";

// How long a server whose socket has just appeared may take to accept clients.
constexpr auto ReconnectPatience = std::chrono::seconds(3);
constexpr auto ReconnectStep = std::chrono::milliseconds(20);

// How long a close of the client may take before it is left to end by itself.
constexpr auto ClosePatience = std::chrono::seconds(2);

std::string ServerName() {
    const char* name = std::getenv("JACK_DEFAULT_SERVER");
    return name && *name ? name : "default";
}

std::string SocketName() {
    return "jack_" + ServerName() + "_" + std::to_string(getuid()) + "_0";
}

MidiError Gone() {
    return MidiError(ServerGoneCode, "The JACK server has gone, and MIDI is closed.");
}

} // namespace

// One port of the client: an input with its handler, or an output with the messages that wait
// for the process callback.
struct JackMidiPort {
    JackMidiPort(bool input, MidiInputHandler handler)
        : IsInput(input), Handler(std::move(handler)) {}

    void Receive(void* buffer);
    void Transmit(void* buffer);

    const bool IsInput;
    const MidiInputHandler Handler;
    jack_port_t* Handle = nullptr;
    // The client generation the port belongs to; a port of an earlier one is dead.
    std::uint64_t Generation = 0;
    ReceiveBufferSlot Slot;
    std::atomic<bool> Started = false;
    // Set while a System Exclusive message continues into the next event.
    bool InSysEx = false;
    std::atomic<bool> Dead = false;
    std::mutex QueueMutex;
    std::deque<std::vector<std::uint8_t>> Queue; // guarded by QueueMutex
    std::size_t FrontSent = 0;                   // guarded by QueueMutex
};

void JackMidiPort::Receive(void* buffer) {
    const jack_nframes_t count = jack_midi_get_event_count(buffer);
    for (jack_nframes_t index = 0; index < count; ++index) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, buffer, index) != 0 || event.size == 0)
            continue;
        const std::span<const std::uint8_t> bytes(event.buffer, event.size);
        const bool sysEx = bytes[0] == 0xF0 || (InSysEx && bytes[0] < 0x80);
        if (sysEx)
            InSysEx = bytes.back() != 0xF7;
        if (!Started)
            continue;
        if (sysEx)
            Slot.Deliver(bytes, Handler);
        else
            Handler({MidiInputEvent::Kind::Data,
                     bytes.first(std::min<std::size_t>(3, bytes.size())), nullptr});
    }
}

// Only once the connection exists in this cycle's graph do messages leave the queue; a long
// message that does not fit goes on in the next cycle, a short one waits whole.
void JackMidiPort::Transmit(void* buffer) {
    jack_midi_clear_buffer(buffer);
    if (jack_port_connected(Handle) <= 0)
        return;
    std::lock_guard lock(QueueMutex);
    while (!Queue.empty()) {
        const std::vector<std::uint8_t>& message = Queue.front();
        const std::size_t remaining = message.size() - FrontSent;
        const std::size_t room = jack_midi_max_event_size(buffer);
        const std::size_t piece = std::min(remaining, room);
        if (piece == 0 || (piece < remaining && message[0] != 0xF0))
            return;
        if (jack_midi_event_write(buffer, 0, message.data() + FrontSent, piece) != 0)
            return;
        FrontSent += piece;
        if (FrontSent == message.size()) {
            Queue.pop_front();
            FrontSent = 0;
        }
    }
}

struct JackCallbacks {
    static JackMidiService& Of(void* service) { return *static_cast<JackMidiService*>(service); }

    static int Process(jack_nframes_t frames, void* service) {
        Of(service).ProcessCycle(frames);
        return 0;
    }
    static void Shutdown(jack_status_t, const char*, void* service) {
        Of(service).ShutdownSeen = true;
        Of(service).Wake();
    }
    static void PortRegistered(jack_port_id_t, int, void* service) { Of(service).NoteChange(); }
    static void ClientRegistered(const char*, int, void* service) { Of(service).NoteChange(); }
    static void PortRenamed(jack_port_id_t, const char*, const char*, void* service) {
        Of(service).NoteChange();
    }
};

namespace {

class JackInputConnection : public MidiInputConnection {
public:
    JackInputConnection(std::shared_ptr<JackMidiService> service,
                        std::shared_ptr<JackMidiPort> port)
        : Service(std::move(service)), Port(std::move(port)) {}
    ~JackInputConnection() override { Close(); }

    void AddBuffer(MidiBufferHeader& buffer) override { Port->Slot.Add(buffer); }
    void Start() override { Port->Started = true; }
    void Stop() override { Port->Started = false; }
    void Reset() override { Port->Slot.ReturnQueued(Port->Handler); }
    void Close() override {
        if (Port)
            Service->Release(std::exchange(Port, nullptr));
    }

private:
    const std::shared_ptr<JackMidiService> Service;
    std::shared_ptr<JackMidiPort> Port;
};

class JackOutputConnection : public MidiOutputConnection {
public:
    JackOutputConnection(std::shared_ptr<JackMidiService> service,
                         std::shared_ptr<JackMidiPort> port)
        : Service(std::move(service)), Port(std::move(port)) {}
    ~JackOutputConnection() override { Close(); }

    void SendShort(std::uint32_t message) override {
        const ShortMessage Short(message);
        if (Short.Bytes().empty())
            throw MidiError(BadMessageCode, "The status byte of the short message is not valid.");
        Queue(Short.Bytes());
    }
    void SendLong(std::span<const std::uint8_t> bytes) override {
        if (!bytes.empty())
            Queue(bytes);
    }
    void Close() override {
        if (Port)
            Service->Release(std::exchange(Port, nullptr));
    }

private:
    // A dead connection drops what it is given: the watch reports the server's loss once.
    void Queue(std::span<const std::uint8_t> bytes) {
        if (!Port || Port->Dead)
            return;
        std::lock_guard lock(Port->QueueMutex);
        Port->Queue.emplace_back(bytes.begin(), bytes.end());
    }

    const std::shared_ptr<JackMidiService> Service;
    std::shared_ptr<JackMidiPort> Port;
};

} // namespace

JackMidiService::JackMidiService()
    : ServerSocket(SocketName()), WakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

std::shared_ptr<JackMidiService> JackMidiService::Connect() {
    SilenceMidiLibraries();
    std::shared_ptr<JackMidiService> service(new JackMidiService());
    {
        std::lock_guard lock(service->ClientMutex);
        if (!service->OpenClient(false))
            return nullptr;
        service->Listing(true);
        service->Listing(false);
    }
    service->StartMonitor();
    return service;
}

JackMidiService::~JackMidiService() {
    Stopping = true;
    Wake();
    if (MonitorThread.joinable())
        MonitorThread.join();
    {
        std::lock_guard lock(ClientMutex);
        CloseClient();
    }
    if (DirectoryWatch >= 0)
        close(DirectoryWatch);
    close(WakeFd);
}

// With ClientMutex held. libjack can wait for ever to close a client whose server is going or
// has just gone, so the close runs on a thread of its own that is given up after a while, and
// the server's loss is still reported. That thread touches nothing of this object: the ports
// are dead and the client handle is its own.
void JackMidiService::CloseClient() {
    if (!Client)
        return;
    ForgetPorts();
    Active = false;
    ActiveChanged.notify_all();
    auto closed = std::make_shared<std::promise<void>>();
    std::future<void> done = closed->get_future();
    std::thread([client = std::exchange(Client, nullptr), closed] {
        jack_client_close(client);
        closed->set_value();
    }).detach();
    done.wait_for(ClosePatience);
}

// With ClientMutex held.
bool JackMidiService::OpenClient(bool activate) {
    jack_status_t status;
    jack_client_t* client = jack_client_open(ClientName, JackNoStartServer, &status);
    if (!client)
        return false;
    jack_set_process_callback(client, &JackCallbacks::Process, this);
    jack_on_info_shutdown(client, &JackCallbacks::Shutdown, this);
    jack_set_port_registration_callback(client, &JackCallbacks::PortRegistered, this);
    jack_set_client_registration_callback(client, &JackCallbacks::ClientRegistered, this);
    jack_set_port_rename_callback(client, &JackCallbacks::PortRenamed, this);
    if (activate && jack_activate(client) != 0) {
        jack_client_close(client);
        return false;
    }
    Client = client;
    ClientSocket = SocketFile();
    Active = activate;
    ++Generation;
    InputsStale = true;
    OutputsStale = true;
    ActiveChanged.notify_all();
    return true;
}

// Runs on the monitor thread, which alone opens and closes clients, so that the activation needs
// no lock and a count meanwhile does not wait for it. The devices were listed before the client
// heard of changes: one that came or went in between is reported now.
void JackMidiService::ActivateFirstClient() {
    jack_client_t* client = nullptr;
    {
        std::lock_guard lock(ClientMutex);
        client = Client;
    }
    const bool activated = jack_activate(client) == 0;
    {
        std::lock_guard lock(ClientMutex);
        Active = activated;
        if (activated && (ListPorts(true) != InputDevices || ListPorts(false) != OutputDevices))
            NoteChange();
    }
    ActiveChanged.notify_all();
    // A server that refuses the activation has gone, or is going and says so meanwhile: either
    // way the loop handles it once.
    if (!activated) {
        ShutdownSeen = true;
        Wake();
    }
}

// With ClientMutex held.
void JackMidiService::ForgetPorts() {
    {
        std::lock_guard lock(ProcessMutex);
        for (const std::shared_ptr<JackMidiPort>& port : Ports)
            port->Dead = true;
        Ports.clear();
    }
    InputDevices.clear();
    OutputDevices.clear();
}

void JackMidiService::StartMonitor() {
    MonitorThread = std::thread([this] { Monitor(); });
}

void JackMidiService::Wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(WakeFd, &one, sizeof one);
}

void JackMidiService::NoteChange() {
    InputsStale = true;
    OutputsStale = true;
    ChangeSeen = true;
    Wake();
}

void JackMidiService::ProcessCycle(std::uint32_t frames) {
    std::lock_guard lock(ProcessMutex);
    ++Cycles;
    for (const std::shared_ptr<JackMidiPort>& port : Ports) {
        void* buffer = jack_port_get_buffer(port->Handle, frames);
        if (port->IsInput)
            port->Receive(buffer);
        else
            port->Transmit(buffer);
    }
}

// JACK's callbacks only set flags and wake this thread, which reports on their behalf and does
// what libjack forbids inside them (closing the client of a vanished server).
void JackMidiService::Monitor() {
    ActivateFirstClient();
    while (!Stopping) {
        pollfd descriptors[2] = {{WakeFd, POLLIN, 0}, {DirectoryWatch, POLLIN, 0}};
        if (poll(descriptors, DirectoryWatch >= 0 ? 2 : 1, -1) < 0 && errno != EINTR)
            return;
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t read1 = read(WakeFd, &count, sizeof count);
        if (Stopping)
            return;
        if (ShutdownSeen.exchange(false))
            ServerWentAway();
        if (ChangeSeen.exchange(false))
            Report(MidiSystemChange::DevicesChanged);
        if (DirectoryWatch >= 0 && (descriptors[1].revents & POLLIN) && TryReconnect())
            ServerReturned();
    }
}

// The client of a vanished server must be closed before a server of the same name comes back,
// or libjack trips over it (a close that hangs is left behind after a while). The watch of JACK's
// directory starts before the one look that follows, so that a server that came back meanwhile is
// not missed. That look opens a client only on a socket made anew: libjack, asked to open a client
// while no server runs so soon after a close, can wait for ever on a lock of its own.
void JackMidiService::ServerWentAway() {
    ino_t lostSocket = 0;
    {
        std::lock_guard lock(ClientMutex);
        lostSocket = ClientSocket;
        CloseClient();
    }
    ChangeSeen = false;
    Report(MidiSystemChange::ServerGone);
    DirectoryWatch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (DirectoryWatch >= 0 && inotify_add_watch(DirectoryWatch, JackDirectory, IN_CREATE) < 0) {
        close(DirectoryWatch);
        DirectoryWatch = -1;
    }
    const ino_t socket = SocketFile();
    if (socket == 0 || socket == lostSocket)
        return;
    bool reopened = false;
    {
        std::lock_guard lock(ClientMutex);
        reopened = OpenClient(true);
    }
    if (reopened)
        ServerReturned();
}

ino_t JackMidiService::SocketFile() const {
    struct stat file {};
    const std::string path = std::string(JackDirectory) + "/" + ServerSocket;
    return stat(path.c_str(), &file) == 0 ? file.st_ino : 0;
}

void JackMidiService::ServerReturned() {
    if (DirectoryWatch >= 0)
        close(std::exchange(DirectoryWatch, -1));
    Report(MidiSystemChange::ServerBack);
    Report(MidiSystemChange::DevicesChanged);
}

// True once the client is open again. A killed server leaves its socket behind, so only a
// socket made anew counts; it may exist a moment before its server accepts clients.
bool JackMidiService::TryReconnect() {
    bool socketMade = false;
    alignas(inotify_event) char events[4096];
    ssize_t length = 0;
    while ((length = read(DirectoryWatch, events, sizeof events)) > 0) {
        for (char* at = events; at < events + length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            if (event->len > 0 && ServerSocket == event->name)
                socketMade = true;
            at += sizeof(inotify_event) + event->len;
        }
    }
    if (!socketMade)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + ReconnectPatience;
    while (!Stopping && std::chrono::steady_clock::now() < deadline) {
        {
            std::lock_guard lock(ClientMutex);
            if (OpenClient(true))
                return true;
        }
        std::this_thread::sleep_for(ReconnectStep);
    }
    return false;
}

std::vector<MidiDeviceEntry> JackMidiService::ListPorts(bool inputs) {
    std::vector<std::string> names;
    if (const char** ports = jack_get_ports(Client, nullptr, JACK_DEFAULT_MIDI_TYPE,
                                            inputs ? JackPortIsOutput : JackPortIsInput)) {
        for (const char** port = ports; *port; ++port)
            names.emplace_back(*port);
        jack_free(ports);
    }
    return ListDevices(names, false, ClientName);
}

// Device numbers refer to the listing of the last count, as with RtMidi, so that a list shown
// to the user keeps meaning the devices it names; a count lists again after a change only.
const std::vector<MidiDeviceEntry>& JackMidiService::Listing(bool inputs) {
    std::atomic<bool>& stale = inputs ? InputsStale : OutputsStale;
    std::vector<MidiDeviceEntry>& devices = inputs ? InputDevices : OutputDevices;
    if (Client && stale.exchange(false))
        devices = ListPorts(inputs);
    return devices;
}

// With ClientMutex held through Lock. A client whose activation does not end in a few seconds
// is left as it is, and JACK refuses the connection that follows.
void JackMidiService::WaitUntilActive(std::unique_lock<std::mutex>& lock) {
    ActiveChanged.wait_for(lock, std::chrono::seconds(5), [this] { return Active || !Client; });
}

MidiDeviceEntry JackMidiService::Device(bool inputs, int deviceId) {
    if (!Client)
        throw Gone();
    const std::vector<MidiDeviceEntry>& devices = inputs ? InputDevices : OutputDevices;
    if (deviceId < 0 || static_cast<std::size_t>(deviceId) >= devices.size())
        throw MidiError(NoDeviceCode, std::string("There is no MIDI ") +
                                          (inputs ? "input" : "output") + " device number " +
                                          std::to_string(deviceId) + ".");
    return devices[static_cast<std::size_t>(deviceId)];
}

int JackMidiService::InputCount() {
    std::lock_guard lock(ClientMutex);
    return static_cast<int>(Listing(true).size());
}

std::string JackMidiService::InputName(int deviceId) {
    std::lock_guard lock(ClientMutex);
    return Device(true, deviceId).Name;
}

int JackMidiService::OutputCount() {
    std::lock_guard lock(ClientMutex);
    return static_cast<int>(Listing(false).size());
}

std::string JackMidiService::OutputName(int deviceId) {
    std::lock_guard lock(ClientMutex);
    return Device(false, deviceId).Name;
}

std::uint32_t JackMidiService::PeriodFrames() {
    std::lock_guard lock(ClientMutex);
    return Client ? jack_get_buffer_size(Client) : 0;
}

// With ClientMutex held. Ports are named Input, Input 2 ... and Output, Output 2 ... in the
// order they open; JACK refuses a name that the client already has.
std::shared_ptr<JackMidiPort> JackMidiService::RegisterPort(bool input, MidiInputHandler handler) {
    auto port = std::make_shared<JackMidiPort>(input, std::move(handler));
    const std::string base = input ? "Input" : "Output";
    for (int number = 1; number <= 16 && !port->Handle; ++number) {
        const std::string name = number == 1 ? base : base + " " + std::to_string(number);
        port->Handle = jack_port_register(Client, name.c_str(), JACK_DEFAULT_MIDI_TYPE,
                                          input ? JackPortIsInput : JackPortIsOutput, 0);
    }
    if (!port->Handle)
        throw MidiError(PortCode, "JACK refuses the program another MIDI port.");
    port->Generation = Generation;
    return port;
}

std::unique_ptr<MidiInputConnection> JackMidiService::OpenInput(int deviceId,
                                                                MidiInputHandler handler) {
    std::unique_lock lock(ClientMutex);
    WaitUntilActive(lock);
    const MidiDeviceEntry device = Device(true, deviceId);
    std::shared_ptr<JackMidiPort> port = RegisterPort(true, std::move(handler));
    const int connected =
        jack_connect(Client, device.PortName.c_str(), jack_port_name(port->Handle));
    if (connected != 0 && connected != EEXIST) {
        Unregister(port);
        throw MidiError(NoDeviceCode, "The MIDI device '" + device.Name + "' is not available.");
    }
    {
        std::lock_guard processLock(ProcessMutex);
        Ports.push_back(port);
    }
    return std::make_unique<JackInputConnection>(shared_from_this(), std::move(port));
}

std::unique_ptr<MidiOutputConnection> JackMidiService::OpenOutput(int deviceId) {
    std::unique_lock lock(ClientMutex);
    WaitUntilActive(lock);
    const MidiDeviceEntry device = Device(false, deviceId);
    std::shared_ptr<JackMidiPort> port = RegisterPort(false, nullptr);
    std::uint64_t cycle = 0;
    {
        std::lock_guard processLock(ProcessMutex);
        Ports.push_back(port);
        cycle = Cycles;
    }
    // JACK hands a new port the buffer of one closed before, with whatever was last written to
    // it; a device connected before the port's first cycle could read those messages a second
    // time. So the connection waits until the port has had a cycle that cleared its buffer.
    WaitForCycleAfter(cycle);
    const int connected =
        jack_connect(Client, jack_port_name(port->Handle), device.PortName.c_str());
    if (connected != 0 && connected != EEXIST) {
        Unregister(port);
        throw MidiError(NoDeviceCode, "The MIDI device '" + device.Name + "' is not available.");
    }
    return std::make_unique<JackOutputConnection>(shared_from_this(), std::move(port));
}

// Two process callbacks after Cycle: the one of a cycle under way and one of a cycle begun
// since. A server that stalls gets a second.
void JackMidiService::WaitForCycleAfter(std::uint64_t cycle) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (Cycles < cycle + 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void JackMidiService::Release(const std::shared_ptr<JackMidiPort>& port) {
    std::lock_guard lock(ClientMutex);
    Unregister(port);
}

// With ClientMutex held. Once the port is out of the list no process callback reaches it, and
// so no handler of it runs. The graph of the cycle during which a connection ends can still read
// an output, and would find there again what it last carried; so an output is disconnected first
// and stays in the list, which clears its buffer, until a cycle with the new graph has run.
void JackMidiService::Unregister(const std::shared_ptr<JackMidiPort>& port) {
    const bool live = Client && !port->Dead && port->Generation == Generation;
    if (live && !ShutdownSeen && !port->IsInput) {
        jack_port_disconnect(Client, port->Handle);
        WaitForCycleAfter(Cycles);
    }
    {
        std::lock_guard processLock(ProcessMutex);
        std::erase(Ports, port);
    }
    if (live)
        jack_port_unregister(Client, port->Handle);
    port->Dead = true;
}
