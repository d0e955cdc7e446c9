#pragma once

#include "midi/MidiService.h"

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// Stands in for a service that is made on a thread of its own, since a JACK client takes tens
// of milliseconds to open and, while it locks the server's port graph into memory, slows every
// other thread of the program down. The making begins at Prepare or at the first operation that
// needs the service. Every operation but Ready and Prepare waits for the service and then is the
// service's own. Its arrival is reported as a change of the devices, and the service's own
// reports follow. A failure of the making is raised by every operation.
class PendingMidiService : public MidiService {
public:
    explicit PendingMidiService(std::function<std::shared_ptr<MidiService>()> make);
    // Waits for a making that has begun to end.
    ~PendingMidiService() override;
    PendingMidiService(const PendingMidiService&) = delete;
    PendingMidiService& operator=(const PendingMidiService&) = delete;

    void Prepare() override;
    bool Ready() const override;
    bool Watches() const override { return Made().Watches(); }
    MidiNote Note() const override { return Made().Note(); }
    int InputCount() override { return Made().InputCount(); }
    std::string InputName(int deviceId) override { return Made().InputName(deviceId); }
    int OutputCount() override { return Made().OutputCount(); }
    std::string OutputName(int deviceId) override { return Made().OutputName(deviceId); }
    std::unique_ptr<MidiInputConnection> OpenInput(int deviceId,
                                                   MidiInputHandler handler) override {
        return Made().OpenInput(deviceId, std::move(handler));
    }
    std::unique_ptr<MidiOutputConnection> OpenOutput(int deviceId) override {
        return Made().OpenOutput(deviceId);
    }

private:
    void Make(const std::function<std::shared_ptr<MidiService>()>& make);
    MidiService& Made() const;
    // Begins the making unless it has begun; MadeMutex is held.
    void BeginMaking() const;

    // What the making thread runs.
    const std::function<void()> Making;
    mutable std::mutex MadeMutex;
    mutable std::condition_variable Arrived;
    bool Finished = false;                // guarded by MadeMutex
    std::shared_ptr<MidiService> Service; // guarded by MadeMutex; set once, with Finished
    std::exception_ptr Failure;           // guarded by MadeMutex; set once, with Finished
    // Passes the service's reports on; only the making thread and the destructor touch it.
    std::unique_ptr<WatchToken> ServiceWatch;
    mutable std::thread Maker; // guarded by MadeMutex until the destructor
};
