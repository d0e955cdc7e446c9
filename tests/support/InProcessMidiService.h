#pragma once

#include "midi/MidiService.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class InProcessInput;
class InProcessOutput;

// A MIDI service inside the process, for tests: the test sets the device lists, injects
// incoming bytes, reads what was sent and makes single calls fail with a text of its choice.
// Incoming bytes are delivered on a thread of the service's own, as a real service does.
// Every member function is safe from any thread.
//
//     auto Service = std::make_shared<InProcessMidiService>();
//     Service->SetDevices({"Synth Out"}, {"Synth In"});
//     TMidiInput Input(Service);
//     Service->Inject(0, {0xB0, 7, 100});
//     Service->WaitUntilDelivered();
class InProcessMidiService : public MidiService {
public:
    enum class Operation {
        InputCount,
        InputName,
        OutputCount,
        OutputName,
        OpenInput,
        AddBuffer,
        Start,
        Stop,
        Reset,
        CloseInput,
        OpenOutput,
        SendShort,
        SendLong,
        CloseOutput,
    };

    InProcessMidiService();
    ~InProcessMidiService() override;

    // Names of the input and output devices; device numbers are positions in these lists.
    void SetDevices(std::vector<std::string> inputs, std::vector<std::string> outputs);

    // Bytes arriving at input device DeviceId, as on the wire: complete short messages and
    // System Exclusive messages from F0 to F7 (a missing F7 ends the message with the bytes).
    // Data bytes without a status byte are dropped. What arrives while the device is not open
    // and started is lost.
    void Inject(int deviceId, std::vector<std::uint8_t> bytes);
    // Returns once everything injected so far has been handed to the inputs' handlers.
    void WaitUntilDelivered();
    // Tells the watchers of Change on the calling thread, as a service's own watch tells them on
    // its thread; the device lists are whatever SetDevices made them.
    void Announce(MidiSystemChange change) { Report(change); }

    // The messages sent to output device DeviceId, in order, each as its bytes on the wire.
    std::vector<std::vector<std::uint8_t>> Sent(int deviceId) const;

    // The next call of Failing raises MidiError with Code and Text instead of doing its work.
    void FailNext(Operation failing, std::string text, std::int32_t code = 1);
    // How often Operation ran and succeeded.
    int Calls(Operation counted) const;
    bool IsInputOpen(int deviceId) const;
    bool IsOutputOpen(int deviceId) const;

    int InputCount() override;
    std::string InputName(int deviceId) override;
    int OutputCount() override;
    std::string OutputName(int deviceId) override;
    std::unique_ptr<MidiInputConnection> OpenInput(int deviceId, MidiInputHandler handler) override;
    std::unique_ptr<MidiOutputConnection> OpenOutput(int deviceId) override;

private:
    friend class InProcessInput;
    friend class InProcessOutput;

    struct Arrival {
        int DeviceId;
        std::vector<std::uint8_t> Bytes;
    };

    // Raises a failure set by FailNext, or counts the call; with ServiceMutex held.
    void Enter(Operation called);
    void Run(Operation called);
    void Forget(InProcessInput& input);
    void Forget(InProcessOutput& output);
    // Returns once no handler runs on the delivery thread.
    void WaitForDelivery();
    void Record(int deviceId, std::span<const std::uint8_t> bytes);
    void DeliveryLoop();
    void Deliver(const Arrival& incoming);

    mutable std::mutex ServiceMutex;
    std::condition_variable Changed;                           // with ServiceMutex
    std::vector<std::string> InputNames;                       // guarded by ServiceMutex
    std::vector<std::string> OutputNames;                      // guarded by ServiceMutex
    std::map<Operation, MidiError> Failures;                   // guarded by ServiceMutex
    std::map<Operation, int> Counts;                           // guarded by ServiceMutex
    std::multimap<int, InProcessInput*> OpenInputs;            // guarded by ServiceMutex
    std::multimap<int, InProcessOutput*> OpenOutputs;          // guarded by ServiceMutex
    std::map<int, std::vector<std::vector<std::uint8_t>>> Log; // guarded by ServiceMutex
    std::deque<Arrival> Pending;                               // guarded by ServiceMutex
    bool Delivering = false;                                   // guarded by ServiceMutex
    bool Stopping = false;                                     // guarded by ServiceMutex
    // Held by the delivery thread while it runs a handler; a closing input or output takes it to
    // wait for that handler to return.
    std::mutex DeliveryMutex;
    std::thread DeliveryThread;
};
