#pragma once

#include "midi/DeviceNames.h"
#include "midi/JackClientLife.h"
#include "midi/JackDeviceLists.h"
#include "midi/JackServerWatch.h"
#include "midi/MidiService.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

typedef struct _jack_client jack_client_t;
typedef struct _jack_port jack_port_t;
struct JackClientLink;
struct JackMidiPort;
struct JackSignals;

// The MIDI service over JACK. Two clients of the server: the watcher ("Corvanel Monitor"), for
// the whole run, lists the devices and hears of the graph's changes; it has no process callback,
// so the server leaves it out of its cycles. The port client ("Corvanel") holds the ports (one
// per open connection) and moves MIDI in its process callback; it opens with the first port and
// closes once no port has been open for a moment, so that a program with no device chosen is not
// woken in every cycle. Device names are JACK's port names, in the order JACK lists them; the
// program's own ports are never listed.
//
// Three threads of the service's own: JACK's process thread only moves bytes between the ports'
// buffers and their rings; the delivery thread hands what the inputs' rings hold to their
// handlers; the monitor thread activates the watcher, opens and closes the port client, follows
// the graph, makes and closes ports and finds a server that comes back. No lock of the service
// is held across a call into libjack.
//
// Connecting opens the watcher and lists the devices; the watcher is activated on the monitor
// thread, so that a caller who only wants the names does not wait for the server's next cycles.
//
// No caller but the monitor ever calls libjack or waits for the monitor. Opening a connection
// checks the device against the lists and returns the connection at once; the monitor then
// makes its port and connects it, in the order the opens were asked for. A connection whose
// port cannot be made goes dead, as one whose server went (a send to it is dropped, closing it is
// safe), and the change of the devices behind the failure is reported. A closed port is
// disconnected and kept registered for the next open of its direction: libjack's unregistering
// of a port races with the server's graph while the client is active.
//
// The service follows the graph through JACK's registration callbacks and reports every change
// through Watch; the monitor thread reads the lists anew before it reports, and a count takes
// those lists. When the server goes away its clients are left behind, never closed (libjack's
// close of a halted client can wait for ever), every connection goes dead (a send to it is
// dropped, closing it is safe) and ServerGone is reported; the monitor then sleeps until the
// server's socket appears again in JACK's directory, opens a new watcher and reports ServerBack.
// Nothing polls.
//
// An output's messages wait in its ring until the JACK connection to the device exists in the
// cycle that would carry them, and a message too long for one cycle's buffer is spread over
// several cycles: nothing sent is lost or sent twice while the connection stands.
class JackMidiService : public MidiService, public std::enable_shared_from_this<JackMidiService> {
public:
    static constexpr const char* ClientName = "Corvanel";

    // Null when no JACK server answers.
    static std::shared_ptr<JackMidiService> Connect();
    static constexpr const char* WatcherName = "Corvanel Monitor";

    // Closes the clients of a live server, giving the closes two seconds.
    ~JackMidiService() override;

    bool Watches() const override { return true; }
    int InputCount() override;
    std::string InputName(int deviceId) override;
    int OutputCount() override;
    std::string OutputName(int deviceId) override;
    std::unique_ptr<MidiInputConnection> OpenInput(int deviceId, MidiInputHandler handler) override;
    std::unique_ptr<MidiOutputConnection> OpenOutput(int deviceId) override;

    // Ends a connection's port at once: no handler of it runs after this returns, and nothing
    // more is sent. Its removal from the graph follows on the monitor thread.
    void Release(const std::shared_ptr<JackMidiPort>& port);

private:
    // A connection asked for, which the monitor makes in the graph.
    struct PendingOpen {
        std::shared_ptr<JackMidiPort> Port;
        MidiDeviceEntry Device;
    };

    JackMidiService();

    // With Activate false the watcher stays inactive: it lists, but does not watch.
    bool OpenWatcher(bool activate);
    bool OpenFirstWatcher();
    void ActivateWatcher();
    // On the monitor thread: true once the port client for Link is open and active.
    bool OpenPortClient(const std::shared_ptr<JackClientLink>& link);
    // Closes the port client once it has had no port for a while; returns how many milliseconds
    // the monitor may sleep before it looks again, or -1 when only a wake counts.
    int RestPortClient();
    void ClosePortClient();
    // The clients of a server that went are forgotten, never closed; their ports go dead first.
    // The watcher's with ClientMutex held; neither calls libjack.
    void AbandonWatcher();
    void AbandonPortClient(const std::shared_ptr<JackClientLink>& pendingLink);
    void CloseLiveClients();
    void Monitor();
    bool ServerDown();

    // The monitor is the only thread that asks libjack for the clients' changes: libjack does
    // not take two such calls at once.
    void RunRequests();
    void MakePending(const PendingOpen& open);
    // The port cannot be made: it goes dead, and so do the other opens waiting for a client that
    // could not be had.
    void FailOpen(const std::shared_ptr<JackMidiPort>& port, bool clientFailed);
    void RunCloses();
    void ClosePort(const std::shared_ptr<JackMidiPort>& port);
    void Deliveries();
    void ServerWentAway();
    bool TryReconnect();
    void ServerReturned();
    void RefreshDevices();
    JackClientView Watching();
    int Count(bool inputs);
    MidiDeviceEntry Device(bool inputs, int deviceId);
    // With ClientMutex held; raises when there is no such device or no live watcher.
    MidiDeviceEntry CountedDevice(bool inputs, int deviceId) const;
    std::shared_ptr<JackMidiPort> OpenPort(bool input, int deviceId, MidiInputHandler handler);
    // On the monitor thread, with the port client open.
    void MakePort(const std::shared_ptr<JackMidiPort>& port, const MidiDeviceEntry& device);
    void RegisterPort(const std::shared_ptr<JackMidiPort>& port);
    void ConnectPort(const std::shared_ptr<JackMidiPort>& port, const MidiDeviceEntry& device);
    std::vector<jack_port_t*>& Idle(bool inputs) { return inputs ? IdleInputs : IdleOutputs; }

    const std::shared_ptr<JackSignals> Signals;
    std::mutex ClientMutex;
    // The socket file of the server the client was opened on, so that a server that comes back
    // is told from the one that went.
    ino_t ClientSocket = 0;                      // guarded by ClientMutex
    jack_client_t* Watcher = nullptr;            // guarded by ClientMutex
    std::shared_ptr<JackClientLink> WatcherLink; // guarded by ClientMutex
    // The link that ports opened now are made with; a port client opens on it for them.
    std::shared_ptr<JackClientLink> PortLink;    // guarded by ClientMutex
    JackDeviceLists Devices;                     // guarded by ClientMutex
    std::deque<std::shared_ptr<JackMidiPort>> Closing; // guarded by ClientMutex
    std::deque<PendingOpen> Opening;             // guarded by ClientMutex
    // Held by the delivery thread while it runs handlers, so that a closing input waits for them.
    std::mutex DeliveryMutex;
    std::vector<std::shared_ptr<JackMidiPort>> Inputs; // guarded by DeliveryMutex
    std::atomic<bool> Stopping = false;
    // The monitor's own: the watch for a server that comes back, the port client with its link,
    // the ports it keeps registered for the next opens, and since when it has had none.
    JackServerWatch ServerWatch;
    jack_client_t* PortClient = nullptr;
    std::shared_ptr<JackClientLink> PortClientLink;
    std::vector<jack_port_t*> IdleInputs;
    std::vector<jack_port_t*> IdleOutputs;
    std::optional<std::chrono::steady_clock::time_point> IdleSince;
    std::thread MonitorThread;
    std::thread DeliveryThread;
};
