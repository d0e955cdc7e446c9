/*
 * A MIDI service held in memory: callers set the device names, injected bytes reach open inputs on
 * a delivery thread, and bytes sent to outputs land in a log by device. Calls on the service and
 * its connections pass through Enter, which counts them or throws a failure planned with FailNext.
 * ServiceMutex guards the shared lists, the queue and the counts, while DeliveryMutex is held as
 * long as handlers run.
 */
#include "midi/InProcessMidiService.h"

#include "midi/ReceiveBufferSlot.h"
#include "midi/ShortMessage.h"

#include <algorithm>
#include <atomic>

namespace {

constexpr std::int32_t BadDeviceCode = 2;
constexpr std::int32_t BadMessageCode = 3;

// Splits bytes as they come off the wire into the messages a service delivers.
std::vector<std::span<const std::uint8_t>> SplitMessages(std::span<const std::uint8_t> Bytes) {
    std::vector<std::span<const std::uint8_t>> Messages;
    std::size_t Start = 0;
    while (Start < Bytes.size()) {
        const std::uint8_t Status = Bytes[Start];
        std::size_t Length = 1;
        if (Status == 0xF0) {
            const auto End = std::find(Bytes.begin() + Start + 1, Bytes.end(), 0xF7);
            // A system exclusive message runs through its 0xF7, or to the end of the bytes when
            // there is none. For F0 01 02 F7 90 the end is found at 3, the length is 4 and the
            // next message starts at 4.
            Length = static_cast<std::size_t>(End - Bytes.begin()) - Start +
                     (End == Bytes.end() ? 0 : 1);
            Messages.push_back(Bytes.subspan(Start, Length));
        } else if (ShortMessage::Length(Status) > 0) {
            // A short message that breaks off is delivered with the bytes it has. A byte to which
            // ShortMessage gives no length is passed over alone, as Length stays 1.
            Length = std::min(ShortMessage::Length(Status), Bytes.size() - Start);
            Messages.push_back(Bytes.subspan(Start, Length));
        }
        Start += Length;
    }
    return Messages;
}

void CheckDevice(int DeviceId, std::size_t Count) {
    if (DeviceId < 0 || static_cast<std::size_t>(DeviceId) >= Count)
        throw MidiError(BadDeviceCode,
                        "The device number " + std::to_string(DeviceId) + " is out of range.");
}

} // namespace

class InProcessInput : public MidiInputConnection {
public:
    using Operation = InProcessMidiService::Operation;

    InProcessInput(InProcessMidiService& Owner, int Device, MidiInputHandler InputHandler)
        : Service(Owner), DeviceId(Device), Handler(std::move(InputHandler)) {}
    // Goes straight to Forget, so destruction is not counted as CloseInput and cannot meet a
    // planned failure. After a Close the entry is already gone and the search finds nothing.
    ~InProcessInput() override { Service.Forget(*this); }

    void AddBuffer(MidiBufferHeader& Buffer) override {
        // Run comes first here and in the other methods, so a planned failure throws before
        // anything has changed.
        Service.Run(Operation::AddBuffer);
        Slot.Add(Buffer);
    }
    void Start() override {
        Service.Run(Operation::Start);
        Started = true;
    }
    void Stop() override {
        Service.Run(Operation::Stop);
        Started = false;
    }
    // Started stays as it was; only Start and Stop change it.
    void Reset() override {
        Service.Run(Operation::Reset);
        Slot.ReturnQueued(Handler);
    }
    void Close() override {
        Service.Run(Operation::CloseInput);
        Service.Forget(*this);
    }

    // Runs on the delivery thread without ServiceMutex, so the handler may call service methods
    // that take it. Message has at least one byte, because SplitMessages makes no empty spans.
    void Receive(std::span<const std::uint8_t> Message) {
        if (!Started)
            return;
        if (Message[0] == 0xF0)
            Slot.Deliver(Message, Handler);
        else
            Handler({MidiInputEvent::Kind::Data, Message, nullptr});
    }

    InProcessMidiService& Service;
    const int DeviceId;

private:
    const MidiInputHandler Handler;
    ReceiveBufferSlot Slot;
    // Atomic because Start and Stop may run on another thread than Receive, which reads it.
    std::atomic<bool> Started = false;
};

class InProcessOutput : public MidiOutputConnection {
public:
    using Operation = InProcessMidiService::Operation;

    InProcessOutput(InProcessMidiService& Owner, int Device) : Service(Owner), DeviceId(Device) {}
    ~InProcessOutput() override { Service.Forget(*this); }

    void SendShort(std::uint32_t Message) override {
        Service.Run(Operation::SendShort);
        const ShortMessage Short(Message);
        // The call has been counted by now, but nothing is recorded for it.
        if (Short.Bytes().empty())
            throw MidiError(BadMessageCode, "The status byte of the short message is not valid.");
        Service.Record(DeviceId, Short.Bytes());
    }
    void SendLong(std::span<const std::uint8_t> Bytes) override {
        Service.Run(Operation::SendLong);
        // The bytes are logged as one entry, just as they were passed, without splitting or
        // checking.
        Service.Record(DeviceId, Bytes);
    }
    void Close() override {
        Service.Run(Operation::CloseOutput);
        Service.Forget(*this);
    }

    InProcessMidiService& Service;
    const int DeviceId;
};

// The thread starts during construction, so the members that DeliveryLoop uses must be declared
// before DeliveryThread.
InProcessMidiService::InProcessMidiService() : DeliveryThread([this] { DeliveryLoop(); }) {}

InProcessMidiService::~InProcessMidiService() {
    {
        std::lock_guard Lock(ServiceMutex);
        // Set under the mutex, so the thread cannot test the old value and then miss the
        // notification. Arrivals still pending are dropped, as the loop looks at Stopping first.
        Stopping = true;
    }
    Changed.notify_all();
    DeliveryThread.join();
}

// Connections already open keep their device numbers; the new lists count for later calls.
void InProcessMidiService::SetDevices(std::vector<std::string> Inputs,
                                      std::vector<std::string> Outputs) {
    std::lock_guard Lock(ServiceMutex);
    InputNames = std::move(Inputs);
    OutputNames = std::move(Outputs);
}

// Only queues the bytes and returns; WaitUntilDelivered tells when the handlers are done. The
// device number is not checked, and bytes for a device without an open input reach nobody.
void InProcessMidiService::Inject(int DeviceId, std::vector<std::uint8_t> Bytes) {
    {
        std::lock_guard Lock(ServiceMutex);
        Pending.push_back({DeviceId, std::move(Bytes)});
    }
    // The delivery thread and WaitUntilDelivered wait on the same condition variable, so waking
    // just one waiter could wake the wrong one.
    Changed.notify_all();
}

void InProcessMidiService::WaitUntilDelivered() {
    std::unique_lock Lock(ServiceMutex);
    // Delivering covers the time when an arrival has left the queue but its handlers still run. A
    // handler must not call this, for it would wait for its own end.
    Changed.wait(Lock, [this] { return Pending.empty() && !Delivering; });
}

std::vector<std::vector<std::uint8_t>> InProcessMidiService::Sent(int DeviceId) const {
    std::lock_guard Lock(ServiceMutex);
    const auto Found = Log.find(DeviceId);
    return Found == Log.end() ? std::vector<std::vector<std::uint8_t>>{} : Found->second;
}

void InProcessMidiService::FailNext(Operation Failing, std::string Text, std::int32_t Code) {
    std::lock_guard Lock(ServiceMutex);
    // Each operation holds one planned failure: a second one replaces the first, and Enter removes
    // it when it is thrown.
    Failures.insert_or_assign(Failing, MidiError(Code, Text));
}

// Calls that ended in a planned failure are not in the count.
int InProcessMidiService::Calls(Operation Counted) const {
    std::lock_guard Lock(ServiceMutex);
    const auto Found = Counts.find(Counted);
    return Found == Counts.end() ? 0 : Found->second;
}

bool InProcessMidiService::IsInputOpen(int DeviceId) const {
    std::lock_guard Lock(ServiceMutex);
    return OpenInputs.contains(DeviceId);
}

bool InProcessMidiService::IsOutputOpen(int DeviceId) const {
    std::lock_guard Lock(ServiceMutex);
    return OpenOutputs.contains(DeviceId);
}

int InProcessMidiService::InputCount() {
    std::lock_guard Lock(ServiceMutex);
    Enter(Operation::InputCount);
    return static_cast<int>(InputNames.size());
}

std::string InProcessMidiService::InputName(int DeviceId) {
    std::lock_guard Lock(ServiceMutex);
    Enter(Operation::InputName);
    CheckDevice(DeviceId, InputNames.size());
    return InputNames[DeviceId];
}

int InProcessMidiService::OutputCount() {
    std::lock_guard Lock(ServiceMutex);
    Enter(Operation::OutputCount);
    return static_cast<int>(OutputNames.size());
}

std::string InProcessMidiService::OutputName(int DeviceId) {
    std::lock_guard Lock(ServiceMutex);
    Enter(Operation::OutputName);
    CheckDevice(DeviceId, OutputNames.size());
    return OutputNames[DeviceId];
}

std::unique_ptr<MidiInputConnection> InProcessMidiService::OpenInput(int DeviceId,
                                                                     MidiInputHandler Handler) {
    std::lock_guard Lock(ServiceMutex);
    // Entered before the device number is checked, so an attempt with a number out of range counts
    // too.
    Enter(Operation::OpenInput);
    CheckDevice(DeviceId, InputNames.size());
    auto Input = std::make_unique<InProcessInput>(*this, DeviceId, std::move(Handler));
    // The map holds a bare pointer, which Forget takes out when the input is closed or destroyed.
    // The service must therefore outlive its connections.
    OpenInputs.emplace(DeviceId, Input.get());
    return Input;
}

std::unique_ptr<MidiOutputConnection> InProcessMidiService::OpenOutput(int DeviceId) {
    std::lock_guard Lock(ServiceMutex);
    Enter(Operation::OpenOutput);
    CheckDevice(DeviceId, OutputNames.size());
    auto Output = std::make_unique<InProcessOutput>(*this, DeviceId);
    OpenOutputs.emplace(DeviceId, Output.get());
    return Output;
}

// The caller must hold ServiceMutex, since Failures and Counts are used here.
void InProcessMidiService::Enter(Operation Called) {
    const auto Failure = Failures.find(Called);
    if (Failure != Failures.end()) {
        // Copied, because erasing the entry destroys the error it holds.
        const MidiError Error = Failure->second;
        Failures.erase(Failure);
        throw Error;
    }
    ++Counts[Called];
}

// For the connections, which do not hold ServiceMutex. The service's own methods hold it already
// and call Enter directly.
void InProcessMidiService::Run(Operation Called) {
    std::lock_guard Lock(ServiceMutex);
    Enter(Called);
}

void InProcessMidiService::Forget(InProcessInput& Input) {
    {
        // Released before DeliveryMutex is taken. Deliver locks ServiceMutex while it holds
        // DeliveryMutex, so holding both here in the opposite order could deadlock.
        std::lock_guard Lock(ServiceMutex);
        for (auto Entry = OpenInputs.begin(); Entry != OpenInputs.end(); ++Entry) {
            if (Entry->second == &Input) {
                OpenInputs.erase(Entry);
                break;
            }
        }
    }
    // Waits for a handler of this input that the delivery thread may be running.
    std::lock_guard Wait(DeliveryMutex);
}

// Needs no wait as inputs do, because the delivery thread does not touch outputs.
void InProcessMidiService::Forget(InProcessOutput& Output) {
    std::lock_guard Lock(ServiceMutex);
    for (auto Entry = OpenOutputs.begin(); Entry != OpenOutputs.end(); ++Entry) {
        if (Entry->second == &Output) {
            OpenOutputs.erase(Entry);
            return;
        }
    }
}

void InProcessMidiService::Record(int DeviceId, std::span<const std::uint8_t> Bytes) {
    std::lock_guard Lock(ServiceMutex);
    Log[DeviceId].emplace_back(Bytes.begin(), Bytes.end());
}

void InProcessMidiService::DeliveryLoop() {
    std::unique_lock Lock(ServiceMutex);
    for (;;) {
        Changed.wait(Lock, [this] { return Stopping || !Pending.empty(); });
        if (Stopping)
            return;
        // Taken out of the queue before unlocking, so Inject can add to Pending while this arrival
        // is delivered.
        const Arrival Incoming = std::move(Pending.front());
        Pending.pop_front();
        Delivering = true;
        // Handlers run without the lock, or a call from them into the service would block.
        Lock.unlock();
        Deliver(Incoming);
        Lock.lock();
        Delivering = false;
        Changed.notify_all();
    }
}

void InProcessMidiService::Deliver(const Arrival& Incoming) {
    // Held for the whole arrival, so an input being forgotten is not destroyed while Receivers
    // still points to it.
    std::lock_guard Running(DeliveryMutex);
    for (const auto Message : SplitMessages(Incoming.Bytes)) {
        std::vector<InProcessInput*> Receivers;
        {
            std::lock_guard Lock(ServiceMutex);
            // Looked up again for each message, so an input closed between two messages of one
            // arrival gets no more of them.
            const auto [First, Last] = OpenInputs.equal_range(Incoming.DeviceId);
            for (auto Entry = First; Entry != Last; ++Entry)
                Receivers.push_back(Entry->second);
        }
        for (InProcessInput* Receiver : Receivers)
            Receiver->Receive(Message);
    }
}
