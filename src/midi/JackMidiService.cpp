#include "midi/JackMidiService.h"

#include "midi/JackMidiPort.h"
#include "midi/MidiLibraries.h"
#include "midi/ShortMessage.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <future>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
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

// How long the close of a live client may take at exit before it is left to end by itself.
constexpr auto ClosePatience = std::chrono::seconds(2);

// Ports of a direction the client may have open at once, closing ones included.
constexpr int MostPorts = 64;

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

// The links of clients left behind. libjack may still call a halted client, so its link stays
// for the rest of the run, reachable from here.
void KeepForGood(std::shared_ptr<JackClientLink> link) {
    static std::mutex keptMutex;
    static auto* kept = new std::vector<std::shared_ptr<JackClientLink>>();
    std::lock_guard lock(keptMutex);
    kept->push_back(std::move(link));
}

std::vector<MidiDeviceEntry> ListPorts(jack_client_t* client, bool inputs) {
    std::vector<std::string> names;
    if (const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE,
                                            inputs ? JackPortIsOutput : JackPortIsInput)) {
        for (const char** port = ports; *port; ++port)
            names.emplace_back(*port);
        jack_free(ports);
    }
    return ListDevices(names, false, JackMidiService::ClientName);
}

} // namespace

// The callbacks reach only the client's link, which outlives every client it served.
struct JackCallbacks {
    static JackClientLink& Of(void* link) { return *static_cast<JackClientLink*>(link); }

    static int Process(jack_nframes_t frames, void* link) {
        Of(link).Process(frames);
        return 0;
    }
    static void Shutdown(jack_status_t, const char*, void* link) {
        Of(link).Down = true;
        Of(link).Signals->WakeMonitor();
    }
    static void Changed(void* link) {
        JackSignals& signals = *Of(link).Signals;
        signals.InputsStale = true;
        signals.OutputsStale = true;
        signals.ChangeSeen = true;
        signals.WakeMonitor();
    }
    static void PortRegistered(jack_port_id_t, int, void* link) { Changed(link); }
    static void ClientRegistered(const char*, int, void* link) { Changed(link); }
    static void PortRenamed(jack_port_id_t, const char*, const char*, void* link) {
        Changed(link);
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
        if (!Closed.exchange(true))
            Service->Release(Port);
    }

private:
    const std::shared_ptr<JackMidiService> Service;
    const std::shared_ptr<JackMidiPort> Port;
    std::atomic<bool> Closed = false;
};

// Safe from several threads at once: the window's sends and the thru forwarding's; a close meets
// a send under way without waiting for it.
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
        Send(Short.Bytes());
    }
    void SendLong(std::span<const std::uint8_t> bytes) override {
        if (!bytes.empty())
            Send(bytes);
    }
    void Close() override {
        if (!Closed.exchange(true))
            Service->Release(Port);
    }
    std::optional<MidiOutputProgress> Progress() const override { return Port->Progress(); }

private:
    // A dead connection drops what it is given: the watch reports the server's loss once.
    void Send(std::span<const std::uint8_t> bytes) {
        if (!Closed)
            Port->Send(bytes);
    }

    const std::shared_ptr<JackMidiService> Service;
    const std::shared_ptr<JackMidiPort> Port;
    std::atomic<bool> Closed = false;
};

} // namespace

JackMidiService::JackMidiService()
    : ServerSocket(SocketName()), Signals(std::make_shared<JackSignals>()) {}

std::shared_ptr<JackMidiService> JackMidiService::Connect() {
    SilenceMidiLibraries();
    std::shared_ptr<JackMidiService> service(new JackMidiService());
    if (!service->OpenClient(false))
        return nullptr;
    service->RefreshDevices();
    service->MonitorThread = std::thread([raw = service.get()] { raw->Monitor(); });
    service->DeliveryThread = std::thread([raw = service.get()] { raw->Deliveries(); });
    return service;
}

JackMidiService::~JackMidiService() {
    Stopping = true;
    Signals->WakeMonitor();
    Signals->WakeDelivery();
    if (MonitorThread.joinable())
        MonitorThread.join();
    if (DeliveryThread.joinable())
        DeliveryThread.join();
    CloseLiveClient();
    if (DirectoryWatch >= 0)
        close(DirectoryWatch);
}

// libjack can wait for a long time to close a client whose server is going, so the close runs
// on a thread of its own that is given up after a while. That thread keeps the client's link,
// which its callbacks use until the close returns, and touches nothing of this object.
void JackMidiService::CloseLiveClient() {
    ClientView view;
    {
        std::lock_guard lock(ClientMutex);
        view = {std::exchange(Client, nullptr), std::exchange(Link, nullptr)};
    }
    if (!view.Client)
        return;
    if (view.Link->Down) {
        KeepForGood(view.Link);
        return;
    }
    auto closed = std::make_shared<std::promise<void>>();
    std::future<void> done = closed->get_future();
    std::thread([view, closed] {
        jack_client_close(view.Client);
        view.Link->Clear();
        closed->set_value();
    }).detach();
    done.wait_for(ClosePatience);
}

// No lock is held while libjack opens and activates the client; a client whose activation fails
// is left behind, as one whose server went.
bool JackMidiService::OpenClient(bool activate) {
    jack_status_t status;
    jack_client_t* client = jack_client_open(ClientName, JackNoStartServer, &status);
    if (!client)
        return false;
    auto link = std::make_shared<JackClientLink>(Signals);
    jack_set_process_callback(client, &JackCallbacks::Process, link.get());
    jack_on_info_shutdown(client, &JackCallbacks::Shutdown, link.get());
    jack_set_port_registration_callback(client, &JackCallbacks::PortRegistered, link.get());
    jack_set_client_registration_callback(client, &JackCallbacks::ClientRegistered, link.get());
    jack_set_port_rename_callback(client, &JackCallbacks::PortRenamed, link.get());
    if (activate && jack_activate(client) != 0) {
        KeepForGood(link);
        return false;
    }
    const ino_t socket = SocketFile();
    {
        std::lock_guard lock(ClientMutex);
        Client = client;
        Link = std::move(link);
        ClientSocket = socket;
    }
    Signals->InputsStale = true;
    Signals->OutputsStale = true;
    return true;
}

// Runs on the monitor thread. The devices were listed before the client heard of changes: one
// that came or went in between is reported now.
void JackMidiService::ActivateFirstClient() {
    const ClientView view = View();
    if (!view.Client)
        return;
    const bool activated = jack_activate(view.Client) == 0;
    if (activated) {
        const std::vector<MidiDeviceEntry> inputs = ListPorts(view.Client, true);
        const std::vector<MidiDeviceEntry> outputs = ListPorts(view.Client, false);
        std::lock_guard lock(ClientMutex);
        if (inputs != LatestInputs || outputs != LatestOutputs) {
            Signals->InputsStale = true;
            Signals->OutputsStale = true;
            Signals->ChangeSeen = true;
        }
    }
    // A server that refuses the activation has gone, or is going and says so meanwhile: either
    // way the loop handles it once.
    if (!activated)
        view.Link->Down = true;
}

// With ClientMutex held; calls nothing of libjack.
void JackMidiService::AbandonClient() {
    if (!Client)
        return;
    Link->Down = true;
    Link->MarkDead();
    KeepForGood(std::exchange(Link, nullptr));
    Client = nullptr;
    for (const PendingOpen& open : Opening)
        open.Port->Dead = true;
    Opening.clear();
    LatestInputs.clear();
    LatestOutputs.clear();
    CountedInputs.clear();
    CountedOutputs.clear();
}

JackMidiService::ClientView JackMidiService::View() {
    std::lock_guard lock(ClientMutex);
    return {Client, Link};
}

// JACK's callbacks only set flags and wake this thread, which reports on their behalf and does
// what libjack forbids inside them.
void JackMidiService::Monitor() {
    ActivateFirstClient();
    for (bool first = true; !Stopping; first = false) {
        pollfd descriptors[2] = {{Signals->MonitorFd, POLLIN, 0}, {DirectoryWatch, POLLIN, 0}};
        if (!first && poll(descriptors, DirectoryWatch >= 0 ? 2 : 1, -1) < 0 && errno != EINTR)
            return;
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t read1 = read(Signals->MonitorFd, &count, sizeof count);
        if (Stopping)
            return;
        if (const ClientView view = View(); view.Link && view.Link->Down)
            ServerWentAway();
        RunOpens();
        RunCloses();
        if (Signals->ChangeSeen.exchange(false)) {
            RefreshDevices();
            Report(MidiSystemChange::DevicesChanged);
        }
        if (DirectoryWatch >= 0 && (descriptors[1].revents & POLLIN) && TryReconnect())
            ServerReturned();
    }
}

// Reads both lists anew, unless no change was seen since they were last read.
void JackMidiService::RefreshDevices() {
    const ClientView view = View();
    if (!view.Client)
        return;
    const bool inputs = Signals->InputsStale.exchange(false);
    const bool outputs = Signals->OutputsStale.exchange(false);
    std::vector<MidiDeviceEntry> inputList;
    std::vector<MidiDeviceEntry> outputList;
    if (inputs)
        inputList = ListPorts(view.Client, true);
    if (outputs)
        outputList = ListPorts(view.Client, false);
    std::lock_guard lock(ClientMutex);
    if (Client != view.Client)
        return;
    if (inputs)
        LatestInputs = std::move(inputList);
    if (outputs)
        LatestOutputs = std::move(outputList);
}

// In the order the opens were asked for, so that a reply cannot come back to an input that is
// made after the output that carried its request.
void JackMidiService::RunOpens() {
    for (;;) {
        PendingOpen open;
        {
            std::lock_guard lock(ClientMutex);
            if (Opening.empty())
                return;
            open = std::move(Opening.front());
            Opening.pop_front();
        }
        MakePending(open);
    }
}

// A port closed before its turn came is never made. One that cannot be made goes dead, and the
// change of the devices that made it fail is reported.
void JackMidiService::MakePending(const PendingOpen& open) {
    const ClientView view = View();
    if (open.Port->Dead)
        return;
    if (view.Link != open.Port->Link || view.Link->Down) {
        open.Port->Dead = true;
        return;
    }
    try {
        MakePort(view, open.Port, open.Device);
    } catch (const MidiError&) {
        open.Port->Dead = true;
        Signals->InputsStale = true;
        Signals->OutputsStale = true;
        RefreshDevices();
        Report(MidiSystemChange::DevicesChanged);
    }
}

void JackMidiService::RunCloses() {
    for (;;) {
        std::shared_ptr<JackMidiPort> port;
        {
            std::lock_guard lock(ClientMutex);
            if (Closing.empty())
                return;
            port = std::move(Closing.front());
            Closing.pop_front();
        }
        ClosePort(port);
    }
}

// The graph of the cycle during which a connection ends can still read an output, and would find
// there again what it last carried; so an output is disconnected first and stays listed, its
// buffer cleared in every cycle, until a cycle with the new graph has run.
void JackMidiService::ClosePort(const std::shared_ptr<JackMidiPort>& port) {
    if (port->IsInput) {
        std::lock_guard lock(DeliveryMutex);
        std::erase(Inputs, port);
    }
    if (!port->Handle)
        return;
    const ClientView view = View();
    const bool live = view.Link == port->Link && !port->Link->Down;
    if (live && !port->IsInput) {
        jack_port_disconnect(view.Client, port->Handle);
        port->Link->WaitForCycles(2);
    }
    port->Link->Remove(port);
    if (live)
        jack_port_unregister(view.Client, port->Handle);
}

void JackMidiService::Deliveries() {
    std::vector<std::uint8_t> scratch;
    scratch.reserve(4096);
    while (!Stopping) {
        pollfd descriptor{Signals->DeliveryFd, POLLIN, 0};
        if (poll(&descriptor, 1, -1) < 0 && errno != EINTR)
            return;
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t read1 = read(Signals->DeliveryFd, &count, sizeof count);
        std::lock_guard lock(DeliveryMutex);
        for (const std::shared_ptr<JackMidiPort>& port : Inputs)
            port->Deliver(scratch);
    }
}

// The watch of JACK's directory starts before the one look that follows, so that a server that
// came back meanwhile is not missed. That look opens a client only on a socket made anew.
void JackMidiService::ServerWentAway() {
    ino_t lostSocket = 0;
    {
        std::lock_guard lock(ClientMutex);
        lostSocket = ClientSocket;
        AbandonClient();
    }
    Signals->ChangeSeen = false;
    Report(MidiSystemChange::ServerGone);
    DirectoryWatch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (DirectoryWatch >= 0 && inotify_add_watch(DirectoryWatch, JackDirectory, IN_CREATE) < 0) {
        close(DirectoryWatch);
        DirectoryWatch = -1;
    }
    const ino_t socket = SocketFile();
    if (socket != 0 && socket != lostSocket && OpenClient(true))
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
    RefreshDevices();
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
        if (OpenClient(true))
            return true;
        std::this_thread::sleep_for(ReconnectStep);
    }
    return false;
}

// A count hands out the lists as the monitor last read them; it never asks libjack, so it never
// waits on the server.
int JackMidiService::Count(bool inputs) {
    std::lock_guard lock(ClientMutex);
    std::vector<MidiDeviceEntry>& counted = inputs ? CountedInputs : CountedOutputs;
    counted = inputs ? LatestInputs : LatestOutputs;
    return static_cast<int>(counted.size());
}

MidiDeviceEntry JackMidiService::Device(bool inputs, int deviceId) {
    std::lock_guard lock(ClientMutex);
    return CountedDevice(inputs, deviceId);
}

MidiDeviceEntry JackMidiService::CountedDevice(bool inputs, int deviceId) const {
    if (!Client || Link->Down)
        throw Gone();
    const std::vector<MidiDeviceEntry>& devices = inputs ? CountedInputs : CountedOutputs;
    if (deviceId < 0 || static_cast<std::size_t>(deviceId) >= devices.size())
        throw MidiError(NoDeviceCode, std::string("There is no MIDI ") +
                                          (inputs ? "input" : "output") + " device number " +
                                          std::to_string(deviceId) + ".");
    return devices[static_cast<std::size_t>(deviceId)];
}

int JackMidiService::InputCount() {
    return Count(true);
}

std::string JackMidiService::InputName(int deviceId) {
    return Device(true, deviceId).Name;
}

int JackMidiService::OutputCount() {
    return Count(false);
}

std::string JackMidiService::OutputName(int deviceId) {
    return Device(false, deviceId).Name;
}

std::uint32_t JackMidiService::PeriodFrames() {
    const ClientView view = View();
    return view.Client && !view.Link->Down ? jack_get_buffer_size(view.Client) : 0;
}

// Ports are named Input, Input 2 ... and Output, Output 2 ... in the order they open; JACK
// refuses a name that the client already has, a closing port's included.
void JackMidiService::RegisterPort(const ClientView& view,
                                   const std::shared_ptr<JackMidiPort>& port) {
    const bool input = port->IsInput;
    const std::string base = input ? "Input" : "Output";
    for (int number = 1; number <= MostPorts && !port->Handle; ++number) {
        const std::string name = number == 1 ? base : base + " " + std::to_string(number);
        port->Handle = jack_port_register(view.Client, name.c_str(), JACK_DEFAULT_MIDI_TYPE,
                                          input ? JackPortIsInput : JackPortIsOutput, 0);
    }
    if (!port->Handle)
        throw MidiError(PortCode, "JACK refuses the program another MIDI port.");
}

void JackMidiService::Unregister(const ClientView& view,
                                 const std::shared_ptr<JackMidiPort>& port) {
    port->Dead = true;
    {
        std::lock_guard lock(DeliveryMutex);
        std::erase(Inputs, port);
    }
    view.Link->Remove(port);
    jack_port_unregister(view.Client, std::exchange(port->Handle, nullptr));
}

void JackMidiService::ConnectPort(const ClientView& view,
                                  const std::shared_ptr<JackMidiPort>& port,
                                  const MidiDeviceEntry& device) {
    const std::string own = jack_port_name(port->Handle);
    const int connected =
        port->IsInput ? jack_connect(view.Client, device.PortName.c_str(), own.c_str())
                      : jack_connect(view.Client, own.c_str(), device.PortName.c_str());
    if (connected == 0 || connected == EEXIST)
        return;
    Unregister(view, port);
    throw MidiError(NoDeviceCode, "The MIDI device '" + device.Name + "' is not available.");
}

std::unique_ptr<MidiInputConnection> JackMidiService::OpenInput(int deviceId,
                                                                MidiInputHandler handler) {
    return std::make_unique<JackInputConnection>(shared_from_this(),
                                                 OpenPort(true, deviceId, std::move(handler)));
}

std::unique_ptr<MidiOutputConnection> JackMidiService::OpenOutput(int deviceId) {
    return std::make_unique<JackOutputConnection>(shared_from_this(),
                                                  OpenPort(false, deviceId, nullptr));
}

// The port exists at once and the monitor makes it in JACK's graph: the caller never waits for
// the server. Until the connection stands, what is sent waits in the port's ring.
std::shared_ptr<JackMidiPort> JackMidiService::OpenPort(bool input, int deviceId,
                                                        MidiInputHandler handler) {
    ClientView view;
    MidiDeviceEntry device;
    {
        std::lock_guard lock(ClientMutex);
        device = CountedDevice(input, deviceId);
        view = {Client, Link};
    }
    auto port = std::make_shared<JackMidiPort>(input, std::move(handler), view.Link);
    {
        std::lock_guard lock(ClientMutex);
        Opening.push_back({port, std::move(device)});
    }
    Signals->WakeMonitor();
    return port;
}

// JACK hands a new port the buffer of one closed before, with whatever was last written to it;
// a device connected before the port's first cycle could read those messages a second time. So
// an output is connected once the port has had a cycle that cleared its buffer.
void JackMidiService::MakePort(const ClientView& view, const std::shared_ptr<JackMidiPort>& port,
                               const MidiDeviceEntry& device) {
    RegisterPort(view, port);
    view.Link->Add(port);
    if (port->IsInput) {
        std::lock_guard lock(DeliveryMutex);
        Inputs.push_back(port);
    } else {
        view.Link->WaitForCycles(1);
    }
    ConnectPort(view, port, device);
}

// The port goes dead at once and no handler of it runs once this returns; the monitor takes it
// out of the graph. A port of a server that went only leaves the lists.
void JackMidiService::Release(const std::shared_ptr<JackMidiPort>& port) {
    port->Dead = true;
    if (port->IsInput) {
        std::lock_guard lock(DeliveryMutex);
        std::erase(Inputs, port);
    }
    {
        std::lock_guard lock(ClientMutex);
        Closing.push_back(port);
    }
    Signals->WakeMonitor();
}
