#pragma once

#include "midi/DeviceNames.h"
#include "midi/MidiService.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

typedef struct _jack_client jack_client_t;
struct JackClientLink;
struct JackMidiPort;
struct JackSignals;

// The MIDI service over JACK: one client named "Corvanel" for the whole program, whose ports
// (one per open connection) move MIDI in its process callback. Device names are JACK's port
// names, in the order JACK lists them; the program's own ports are never listed.
//
// Three threads of the service's own: JACK's process thread only moves bytes between the ports'
// buffers and their rings; the delivery thread hands what the inputs' rings hold to their
// handlers; the monitor thread activates the client, follows the graph, closes ports and finds a
// server that comes back. No lock of the service is held across a call into libjack.
//
// Connecting opens the client and lists the devices; the client is activated on the monitor
// thread, so that a caller who only wants the names does not wait for the server's next cycles.
//
// No caller but the monitor ever calls libjack or waits for the monitor. Opening a connection
// checks the device against the lists and returns the connection at once; the monitor then
// registers its port and connects it, in the order the opens were asked for. A connection whose
// port cannot be made goes dead, as one whose server went (a send to it is dropped, closing it is
// safe), and the change of the devices behind the failure is reported.
//
// The service follows the graph through JACK's registration callbacks and reports every change
// through Watch; the monitor thread reads the lists anew before it reports, and a count takes
// those lists. When the server goes away its client is left behind, never closed (libjack's
// close of a halted client can wait for ever), every connection goes dead (a send to it is
// dropped, closing it is safe) and ServerGone is reported; the monitor then sleeps until the
// server's socket appears again in JACK's directory, opens a new client and reports ServerBack.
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
    // Closes the client of a live server, giving the close two seconds.
    ~JackMidiService() override;

    bool Watches() const override { return true; }
    int InputCount() override;
    std::string InputName(int deviceId) override;
    int OutputCount() override;
    std::string OutputName(int deviceId) override;
    std::unique_ptr<MidiInputConnection> OpenInput(int deviceId, MidiInputHandler handler) override;
    std::unique_ptr<MidiOutputConnection> OpenOutput(int deviceId) override;

    // Frames per cycle of the server; 0 while it is gone.
    std::uint32_t PeriodFrames();
    // Ends a connection's port at once: no handler of it runs after this returns, and nothing
    // more is sent. Its removal from the graph follows on the monitor thread.
    void Release(const std::shared_ptr<JackMidiPort>& port);

private:
    // The client and its link, as one reading of them under ClientMutex.
    struct ClientView {
        jack_client_t* Client = nullptr;
        std::shared_ptr<JackClientLink> Link;
    };

    JackMidiService();

    // With Activate false the client stays inactive: it lists, but neither connects nor watches.
    bool OpenClient(bool activate);
    void ActivateFirstClient();
    // The client of a server that went is forgotten, never closed; its ports go dead first.
    void AbandonClient();
    void CloseLiveClient();
    void Monitor();
    // A connection asked for, which the monitor makes in the graph.
    struct PendingOpen {
        std::shared_ptr<JackMidiPort> Port;
        MidiDeviceEntry Device;
    };

    // The monitor is the only thread that asks libjack for the client's changes: libjack does
    // not take two such calls at once.
    void RunOpens();
    void MakePending(const PendingOpen& open);
    void RunCloses();
    void ClosePort(const std::shared_ptr<JackMidiPort>& port);
    void Deliveries();
    void ServerWentAway();
    bool TryReconnect();
    ino_t SocketFile() const;
    void ServerReturned();
    void RefreshDevices();
    ClientView View();
    int Count(bool inputs);
    MidiDeviceEntry Device(bool inputs, int deviceId);
    // With ClientMutex held; raises when there is no such device or no live client.
    MidiDeviceEntry CountedDevice(bool inputs, int deviceId) const;
    std::shared_ptr<JackMidiPort> OpenPort(bool input, int deviceId, MidiInputHandler handler);
    // On the monitor thread.
    void MakePort(const ClientView& view, const std::shared_ptr<JackMidiPort>& port,
                  const MidiDeviceEntry& device);
    void RegisterPort(const ClientView& view, const std::shared_ptr<JackMidiPort>& port);
    void Unregister(const ClientView& view, const std::shared_ptr<JackMidiPort>& port);
    void ConnectPort(const ClientView& view, const std::shared_ptr<JackMidiPort>& port,
                     const MidiDeviceEntry& device);

    const std::string ServerSocket;
    const std::shared_ptr<JackSignals> Signals;
    std::mutex ClientMutex;
    // The socket file of the server the client was opened on, so that a server that comes back
    // is told from the one that went.
    ino_t ClientSocket = 0;                      // guarded by ClientMutex
    jack_client_t* Client = nullptr;             // guarded by ClientMutex
    std::shared_ptr<JackClientLink> Link;        // guarded by ClientMutex
    // The lists as last read, and as the last count handed them out: device numbers refer to
    // the latter, so that a list shown to the user keeps meaning the devices it names.
    std::vector<MidiDeviceEntry> LatestInputs;   // guarded by ClientMutex
    std::vector<MidiDeviceEntry> LatestOutputs;  // guarded by ClientMutex
    std::vector<MidiDeviceEntry> CountedInputs;  // guarded by ClientMutex
    std::vector<MidiDeviceEntry> CountedOutputs; // guarded by ClientMutex
    std::deque<std::shared_ptr<JackMidiPort>> Closing; // guarded by ClientMutex
    std::deque<PendingOpen> Opening;             // guarded by ClientMutex
    // Held by the delivery thread while it runs handlers, so that a closing input waits for them.
    std::mutex DeliveryMutex;
    std::vector<std::shared_ptr<JackMidiPort>> Inputs; // guarded by DeliveryMutex
    std::atomic<bool> Stopping = false;
    int DirectoryWatch = -1; // the monitor's own: an inotify descriptor while the server is gone
    std::thread MonitorThread;
    std::thread DeliveryThread;
};
