#include "midi/JackMidiService.h"

#include "midi/JackClientLife.h"
#include "midi/JackConnections.h"
#include "midi/JackMidiCodes.h"
#include "midi/JackMidiPort.h"
#include "midi/MidiLibraries.h"

#include <cerrno>
#include <chrono>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <poll.h>
#include <unistd.h>
#include <utility>

namespace {

// How long a server whose socket has just appeared may take to accept clients.
constexpr auto ReconnectPatience = std::chrono::seconds(3);
constexpr auto ReconnectStep = std::chrono::milliseconds(20);

// How long the first open is tried again at the start, while the server's socket is there.
constexpr auto FirstOpenPatience = std::chrono::seconds(1);

// How long the port client stays once its last port has closed: a change of device closes one
// port and opens the next, which is not worth a new client.
constexpr auto IdlePatience = std::chrono::milliseconds(500);

// Ports of a direction the client may have open at once, closing ones included.
constexpr int MostPorts = 64;

MidiError Gone() {
    return MidiError(JackMidiCodes::ServerGone, "The JACK server has gone, and MIDI is closed.");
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

JackMidiService::JackMidiService()
    : Signals(std::make_shared<JackSignals>()) {}

std::shared_ptr<JackMidiService> JackMidiService::Connect() {
    SilenceMidiLibraries();
    std::shared_ptr<JackMidiService> service(new JackMidiService());
    if (!service->OpenFirstWatcher())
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
    CloseLiveClients();
}

// The port client first, since its ports are the ones the server's cycles still read.
void JackMidiService::CloseLiveClients() {
    std::vector<JackClientView> live;
    {
        std::lock_guard lock(ClientMutex);
        for (JackClientView view : {JackClientView{std::exchange(PortClient, nullptr),
                                           std::exchange(PortClientLink, nullptr)},
                                JackClientView{std::exchange(Watcher, nullptr),
                                           std::exchange(WatcherLink, nullptr)}}) {
            if (!view.Client)
                continue;
            if (view.Link->Down)
                JackClientLife::KeepForGood(view.Link);
            else
                live.push_back(std::move(view));
        }
    }
    JackClientLife::CloseInTime(std::move(live));
}

// No lock is held while libjack opens and activates the watcher; one whose activation fails is
// left behind, as one whose server went.
bool JackMidiService::OpenWatcher(bool activate) {
    jack_client_t* client = JackClientLife::Open(WatcherName);
    if (!client)
        return false;
    auto link = std::make_shared<JackClientLink>(Signals);
    JackClientLife::WatchGraph(client, *link);
    if (activate && jack_activate(client) != 0) {
        JackClientLife::KeepForGood(link);
        return false;
    }
    const ino_t socket = ServerWatch.SocketFile();
    {
        std::lock_guard lock(ClientMutex);
        Watcher = client;
        WatcherLink = std::move(link);
        ClientSocket = socket;
    }
    Signals->InputsStale = true;
    Signals->OutputsStale = true;
    return true;
}

// libjack's open fails now and then while another program opens a client at the same moment, so
// it is tried again for a moment while the server's socket is there; with no socket there is no
// server to wait for.
bool JackMidiService::OpenFirstWatcher() {
    const auto deadline = std::chrono::steady_clock::now() + FirstOpenPatience;
    while (!OpenWatcher(false)) {
        if (ServerWatch.SocketFile() == 0 || std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(ReconnectStep);
    }
    return true;
}

// Runs on the monitor thread. The devices were listed before the watcher heard of changes: one
// that came or went in between is reported now.
void JackMidiService::ActivateWatcher() {
    const JackClientView view = Watching();
    if (!view.Client)
        return;
    const bool activated = jack_activate(view.Client) == 0;
    if (activated) {
        const std::vector<MidiDeviceEntry> inputs = ListPorts(view.Client, true);
        const std::vector<MidiDeviceEntry> outputs = ListPorts(view.Client, false);
        std::lock_guard lock(ClientMutex);
        if (Devices.Differ(inputs, outputs)) {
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

// libjack's open fails now and then while another program opens a client at the same moment,
// so it is tried again for a while, as long as the watcher finds the server alive. A client
// whose activation fails is left behind, and its link with it.
bool JackMidiService::OpenPortClient(const std::shared_ptr<JackClientLink>& link) {
    if (PortClient)
        return PortClientLink == link;
    const auto deadline = std::chrono::steady_clock::now() + ReconnectPatience;
    jack_client_t* client = nullptr;
    while (!(client = JackClientLife::Open(ClientName))) {
        if (Stopping || ServerDown() || std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(ReconnectStep);
    }
    JackClientLife::MoveMidi(client, *link);
    if (jack_activate(client) != 0) {
        link->Down = true;
        JackClientLife::KeepForGood(link);
        return false;
    }
    PortClient = client;
    PortClientLink = link;
    return true;
}

int JackMidiService::RestPortClient() {
    if (!PortClient || PortClientLink->HasPorts()) {
        IdleSince.reset();
        return -1;
    }
    const auto now = std::chrono::steady_clock::now();
    if (!IdleSince)
        IdleSince = now;
    if (now - *IdleSince < IdlePatience) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(IdlePatience - (now - *IdleSince));
        return static_cast<int>(left.count());
    }
    {
        // Under the lock that opens bind their ports with: an open from now on makes a new link.
        std::lock_guard lock(ClientMutex);
        if (!Opening.empty() || !Closing.empty())
            return -1;
        if (PortLink == PortClientLink)
            PortLink = nullptr;
    }
    ClosePortClient();
    return -1;
}

void JackMidiService::ClosePortClient() {
    JackClientView view{std::exchange(PortClient, nullptr), std::exchange(PortClientLink, nullptr)};
    IdleInputs.clear();
    IdleOutputs.clear();
    IdleSince.reset();
    if (view.Link->Down) {
        JackClientLife::KeepForGood(view.Link);
        return;
    }
    JackClientLife::CloseInTime(std::vector<JackClientView>{std::move(view)});
}

void JackMidiService::AbandonWatcher() {
    if (!Watcher)
        return;
    WatcherLink->Down = true;
    JackClientLife::KeepForGood(std::exchange(WatcherLink, nullptr));
    Watcher = nullptr;
    for (const PendingOpen& open : Opening)
        open.Port->Dead = true;
    Opening.clear();
    Devices.Clear();
}

// The link that ports were waiting on is kept too: a send to one of them looks at it.
void JackMidiService::AbandonPortClient(const std::shared_ptr<JackClientLink>& pendingLink) {
    for (const std::shared_ptr<JackClientLink>& link : {PortClientLink, pendingLink}) {
        if (!link)
            continue;
        link->Down = true;
        link->MarkDead();
        JackClientLife::KeepForGood(link);
    }
    PortClient = nullptr;
    PortClientLink = nullptr;
    IdleInputs.clear();
    IdleOutputs.clear();
    IdleSince.reset();
}

JackClientView JackMidiService::Watching() {
    std::lock_guard lock(ClientMutex);
    return {Watcher, WatcherLink};
}

bool JackMidiService::ServerDown() {
    if (PortClientLink && PortClientLink->Down)
        return true;
    std::lock_guard lock(ClientMutex);
    return WatcherLink && WatcherLink->Down;
}

// JACK's callbacks only set flags and wake this thread, which reports on their behalf and does
// what libjack forbids inside them.
void JackMidiService::Monitor() {
    ActivateWatcher();
    int timeout = -1;
    for (bool first = true; !Stopping; first = false) {
        const int watch = ServerWatch.Descriptor();
        pollfd descriptors[2] = {{Signals->MonitorFd, POLLIN, 0}, {watch, POLLIN, 0}};
        if (!first && poll(descriptors, watch >= 0 ? 2 : 1, timeout) < 0 && errno != EINTR)
            return;
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t read1 = read(Signals->MonitorFd, &count, sizeof count);
        if (Stopping)
            return;
        if (ServerDown())
            ServerWentAway();
        RunRequests();
        timeout = RestPortClient();
        if (Signals->ChangeSeen.exchange(false)) {
            RefreshDevices();
            Report(MidiSystemChange::DevicesChanged);
        }
        if (watch >= 0 && (descriptors[1].revents & POLLIN) && TryReconnect())
            ServerReturned();
    }
}

// Reads both lists anew, unless no change was seen since they were last read.
void JackMidiService::RefreshDevices() {
    const JackClientView view = Watching();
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
    if (Watcher != view.Client)
        return;
    if (inputs)
        Devices.Set(true, std::move(inputList));
    if (outputs)
        Devices.Set(false, std::move(outputList));
}

// Opens in the order they were asked for, so that a reply cannot come back to an input that is
// made after the output that carried its request; and any close asked for before an open ends
// first, so that the open takes the port it left.
void JackMidiService::RunRequests() {
    for (;;) {
        PendingOpen open;
        {
            std::lock_guard lock(ClientMutex);
            const bool closes = !Closing.empty();
            if (!closes && Opening.empty())
                return;
            if (!closes) {
                open = std::move(Opening.front());
                Opening.pop_front();
            }
        }
        if (open.Port)
            MakePending(open);
        else
            RunCloses();
    }
}

// A port closed before its turn came is never made, nor is one of a server that went.
void JackMidiService::MakePending(const PendingOpen& open) {
    const std::shared_ptr<JackMidiPort>& port = open.Port;
    if (port->Dead)
        return;
    if (port->Link->Down || ServerDown()) {
        port->Dead = true;
        return;
    }
    if (!OpenPortClient(port->Link))
        return FailOpen(port, true);
    try {
        MakePort(port, open.Device);
    } catch (const MidiError&) {
        FailOpen(port, false);
    }
}

// Reported as a change of the devices, unless the server has gone: that is reported once, by
// itself.
void JackMidiService::FailOpen(const std::shared_ptr<JackMidiPort>& port, bool clientFailed) {
    port->Dead = true;
    if (clientFailed) {
        std::lock_guard lock(ClientMutex);
        if (PortLink == port->Link)
            PortLink = nullptr;
        for (const PendingOpen& open : Opening) {
            if (open.Port->Link == port->Link)
                open.Port->Dead = true;
        }
    }
    if (ServerDown())
        return;
    Signals->InputsStale = true;
    Signals->OutputsStale = true;
    RefreshDevices();
    Report(MidiSystemChange::DevicesChanged);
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
// buffer cleared in every cycle, until a cycle with the new graph has run. The port stays
// registered, for the next open of its direction.
void JackMidiService::ClosePort(const std::shared_ptr<JackMidiPort>& port) {
    if (port->IsInput) {
        std::lock_guard lock(DeliveryMutex);
        std::erase(Inputs, port);
    }
    if (!port->Handle)
        return;
    const bool live = PortClient && port->Link == PortClientLink && !port->Link->Down;
    if (live) {
        jack_port_disconnect(PortClient, port->Handle);
        if (!port->IsInput)
            port->Link->WaitForCycles(2);
    }
    port->Link->Remove(port);
    if (live)
        Idle(port->IsInput).push_back(port->Handle);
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
// came back meanwhile is not missed. That look opens a watcher only on a socket made anew.
void JackMidiService::ServerWentAway() {
    ino_t lostSocket = 0;
    std::shared_ptr<JackClientLink> pendingLink;
    {
        std::lock_guard lock(ClientMutex);
        lostSocket = ClientSocket;
        pendingLink = std::exchange(PortLink, nullptr);
        AbandonWatcher();
    }
    AbandonPortClient(pendingLink);
    Signals->ChangeSeen = false;
    Report(MidiSystemChange::ServerGone);
    ServerWatch.Start();
    const ino_t socket = ServerWatch.SocketFile();
    if (socket != 0 && socket != lostSocket && OpenWatcher(true))
        ServerReturned();
}

void JackMidiService::ServerReturned() {
    ServerWatch.Stop();
    RefreshDevices();
    Report(MidiSystemChange::ServerBack);
    Report(MidiSystemChange::DevicesChanged);
}

// True once the watcher is open again. The socket may exist a moment before its server accepts
// clients.
bool JackMidiService::TryReconnect() {
    if (!ServerWatch.SocketMade())
        return false;
    const auto deadline = std::chrono::steady_clock::now() + ReconnectPatience;
    while (!Stopping && std::chrono::steady_clock::now() < deadline) {
        if (OpenWatcher(true))
            return true;
        std::this_thread::sleep_for(ReconnectStep);
    }
    return false;
}

// A count hands out the lists as the monitor last read them; it never asks libjack, so it never
// waits on the server.
int JackMidiService::Count(bool inputs) {
    std::lock_guard lock(ClientMutex);
    return Devices.Count(inputs);
}

MidiDeviceEntry JackMidiService::Device(bool inputs, int deviceId) {
    std::lock_guard lock(ClientMutex);
    return CountedDevice(inputs, deviceId);
}

MidiDeviceEntry JackMidiService::CountedDevice(bool inputs, int deviceId) const {
    if (!Watcher || WatcherLink->Down)
        throw Gone();
    return Devices.Counted(inputs, deviceId);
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

// A port kept from a closed connection is taken first, its connections made meanwhile by other
// programs undone. New ones are named Input, Input 2 ... and Output, Output 2 ... in the order
// they open; JACK refuses a name that the client already has.
void JackMidiService::RegisterPort(const std::shared_ptr<JackMidiPort>& port) {
    const bool input = port->IsInput;
    if (std::vector<jack_port_t*>& idle = Idle(input); !idle.empty()) {
        port->Handle = idle.back();
        idle.pop_back();
        jack_port_disconnect(PortClient, port->Handle);
        return;
    }
    const std::string base = input ? "Input" : "Output";
    for (int number = 1; number <= MostPorts && !port->Handle; ++number) {
        const std::string name = number == 1 ? base : base + " " + std::to_string(number);
        port->Handle = jack_port_register(PortClient, name.c_str(), JACK_DEFAULT_MIDI_TYPE,
                                          input ? JackPortIsInput : JackPortIsOutput, 0);
    }
    if (!port->Handle)
        throw MidiError(JackMidiCodes::Port, "JACK refuses the program another MIDI port.");
}

// libjack names no port once its server is going: that counts as a failed connection.
void JackMidiService::ConnectPort(const std::shared_ptr<JackMidiPort>& port,
                                  const MidiDeviceEntry& device) {
    const char* own = jack_port_name(port->Handle);
    const char* deviceName = device.PortName.c_str();
    const int connected = !own           ? -1
                          : port->IsInput ? jack_connect(PortClient, deviceName, own)
                                          : jack_connect(PortClient, own, deviceName);
    if (connected == 0 || connected == EEXIST)
        return;
    port->Dead = true;
    ClosePort(port);
    throw MidiError(JackMidiCodes::NoDevice, "The MIDI device '" + device.Name + "' is not available.");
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

// The port exists at once and the monitor makes it in JACK's graph, on the port client that it
// opens for the port's link when there is none: the caller never waits for the server. Until the
// connection stands, what is sent waits in the port's ring. One hold of the lock, so that the
// monitor cannot close the client that the port's link stands for meanwhile.
std::shared_ptr<JackMidiPort> JackMidiService::OpenPort(bool input, int deviceId,
                                                        MidiInputHandler handler) {
    std::shared_ptr<JackMidiPort> port;
    {
        std::lock_guard lock(ClientMutex);
        MidiDeviceEntry device = CountedDevice(input, deviceId);
        if (!PortLink)
            PortLink = std::make_shared<JackClientLink>(Signals);
        port = std::make_shared<JackMidiPort>(input, std::move(handler), PortLink);
        Opening.push_back({port, std::move(device)});
    }
    Signals->WakeMonitor();
    return port;
}

// JACK hands a new port the buffer of one closed before, with whatever was last written to it;
// a device connected before the port's first cycle could read those messages a second time. So
// an output is connected once the port has had a cycle that cleared its buffer.
void JackMidiService::MakePort(const std::shared_ptr<JackMidiPort>& port,
                               const MidiDeviceEntry& device) {
    RegisterPort(port);
    port->Link->Add(port);
    if (port->IsInput) {
        std::lock_guard lock(DeliveryMutex);
        Inputs.push_back(port);
    } else {
        port->Link->WaitForCycles(1);
    }
    ConnectPort(port, device);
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
