#pragma once

#include "midi/DeviceNames.h"
#include "midi/MidiService.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

typedef struct _jack_client jack_client_t;
struct JackMidiPort;

// The MIDI service over JACK: one client named "Corvanel" for the whole program, whose ports
// (one per open connection) move MIDI in its process callback. Device names are JACK's port
// names, in the order JACK lists them; the program's own ports are never listed.
//
// Connecting opens the client and lists the devices; the client is activated on the service's own
// thread, so that a caller who only wants the names does not wait for the server's next cycles.
// Opening a connection waits for the activation.
//
// The service follows the graph through JACK's registration callbacks and reports every change
// through Watch; a count lists the devices again only after one. When the server goes away the
// client is closed at once, every connection goes dead (a send to it is dropped, closing it is
// safe) and ServerGone is reported; a thread then sleeps until the server's socket appears again in
// JACK's directory, opens the client anew and reports ServerBack. Nothing polls.
//
// An output's messages wait in its queue until the JACK connection to the device exists in the
// cycle that would carry them, and a message too long for one cycle's buffer is spread over
// several cycles: nothing sent is lost or sent twice while the connection stands.
class JackMidiService : public MidiService, public std::enable_shared_from_this<JackMidiService> {
public:
    static constexpr const char* ClientName = "Corvanel";

    // Null when no JACK server answers.
    static std::shared_ptr<JackMidiService> Connect();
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
    // Closes a connection's port; safe when the server has gone meanwhile.
    void Release(const std::shared_ptr<JackMidiPort>& port);

private:
    JackMidiService();

    // With Activate false the client stays inactive: it lists, but neither connects nor watches.
    bool OpenClient(bool activate);
    // Activates the client that Connect opened; a change missed before is reported.
    void ActivateFirstClient();
    // The ports go dead at once; libjack's close is given ClosePatience and then left to end
    // by itself.
    void CloseClient();
    // The ports go dead first, so that no connection touches them again; the listings go too.
    void ForgetPorts();
    void StartMonitor();
    void Monitor();
    void ServerWentAway();
    bool TryReconnect();
    ino_t SocketFile() const;
    void ServerReturned();
    void Wake();
    void NoteChange();
    void ProcessCycle(std::uint32_t frames);
    // With ClientMutex held.
    std::vector<MidiDeviceEntry> ListPorts(bool inputs);
    const std::vector<MidiDeviceEntry>& Listing(bool inputs);
    void WaitUntilActive(std::unique_lock<std::mutex>& lock);
    MidiDeviceEntry Device(bool inputs, int deviceId);
    std::shared_ptr<JackMidiPort> RegisterPort(bool input, MidiInputHandler handler);
    void Unregister(const std::shared_ptr<JackMidiPort>& port);
    void WaitForCycleAfter(std::uint64_t cycle);

    friend struct JackCallbacks;

    const std::string ServerSocket;
    // The socket file of the server the client was opened on, so that a server that comes back
    // is told from the one that went.
    ino_t ClientSocket = 0; // guarded by ClientMutex
    std::mutex ClientMutex;
    jack_client_t* Client = nullptr;            // guarded by ClientMutex
    bool Active = false;                        // guarded by ClientMutex
    std::condition_variable ActiveChanged;      // with ClientMutex
    std::vector<MidiDeviceEntry> InputDevices;  // guarded by ClientMutex
    std::vector<MidiDeviceEntry> OutputDevices; // guarded by ClientMutex
    std::uint64_t Generation = 0;               // guarded by ClientMutex
    // Taken by the process callback for the whole cycle, and by whoever adds or removes a port.
    std::mutex ProcessMutex;
    std::vector<std::shared_ptr<JackMidiPort>> Ports; // guarded by ProcessMutex
    std::atomic<bool> InputsStale = true;
    std::atomic<bool> OutputsStale = true;
    std::atomic<std::uint64_t> Cycles = 0;
    std::atomic<bool> ChangeSeen = false;
    std::atomic<bool> ShutdownSeen = false;
    std::atomic<bool> Stopping = false;
    int WakeFd = -1;
    int DirectoryWatch = -1; // an inotify descriptor, only while the server is gone
    std::thread MonitorThread;
};
