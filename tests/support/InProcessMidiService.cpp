/*
 * Plays the part of a MIDI driver in memory. Injected bytes queue in Pending until the delivery
 * thread takes one arrival at a time, splits it into messages and passes them to the inputs open
 * on that device number; what outputs send is appended to Log. ServiceMutex guards the shared
 * state and is released before a handler runs, while DeliveryMutex is held for a whole arrival, so
 * that a closing connection can wait for it. Where both are needed, DeliveryMutex comes first.
 * Connections refer back to the service and must be gone before it is.
 */
#include "support/InProcessMidiService.h"

#include "midi/ReceiveBufferSlot.h"
#include "midi/ShortMessage.h"

#include <algorithm>
#include <atomic>

namespace {

constexpr std::int32_t BadDeviceCode = 2;
constexpr std::int32_t BadMessageCode = 3;

// Splits bytes as they come off the wire into the messages a service delivers.
std::vector<std::span<const std::uint8_t>> SplitMessages(std::span<const std::uint8_t> bytes) {
    // The spans point into the caller's bytes, which must outlive the result.
    std::vector<std::span<const std::uint8_t>> messages;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::uint8_t status = bytes[start];
        // A byte that starts no message is skipped alone, so the loop moves on even through stray
        // data.
        std::size_t length = 1;
        if (status == 0xF0) {
            const auto end = std::find(bytes.begin() + start + 1, bytes.end(), 0xF7);
            // Counts the closing F7 when there is one. For F0 01 02 F7 at start 3, end is index 6
            // and the length is 6 - 3 + 1 = 4; without the F7, end is the size and the rest of the
            // bytes is taken.
            length = static_cast<std::size_t>(end - bytes.begin()) - start +
                     (end == bytes.end() ? 0 : 1);
            messages.push_back(bytes.subspan(start, length));
        } else if (ShortMessage::Length(status) > 0) {
            // A short message cut off by the end of the bytes is delivered with what is there, so
            // the span cannot run past them.
            length = std::min(ShortMessage::Length(status), bytes.size() - start);
            messages.push_back(bytes.subspan(start, length));
        }
        start += length;
    }
    return messages;
}

void CheckDevice(int deviceId, std::size_t count) {
    if (deviceId < 0 || static_cast<std::size_t>(deviceId) >= count)
        throw MidiError(BadDeviceCode,
                        "The device number " + std::to_string(deviceId) + " is out of range.");
}

} // namespace

class InProcessInput : public MidiInputConnection {
public:
    using Operation = InProcessMidiService::Operation;

    InProcessInput(InProcessMidiService& owner, int device, MidiInputHandler inputHandler)
        : Service(owner), DeviceId(device), Handler(std::move(inputHandler)) {}
    // Needed even without Close: the delivery thread may hold a pointer to this input. After Close
    // no entry is left to remove, and only the wait remains.
    ~InProcessInput() override { Service.Forget(*this); }

    void AddBuffer(MidiBufferHeader& buffer) override {
        // Run comes first here and in the other operations, so a failure set by FailNext throws
        // before any state changes.
        Service.Run(Operation::AddBuffer);
        Slot.Add(buffer);
    }
    void Start() override {
        Service.Run(Operation::Start);
        Started = true;
    }
    void Stop() override {
        Service.Run(Operation::Stop);
        Started = false;
    }
    void Reset() override {
        Service.Run(Operation::Reset);
        // Runs on the calling thread, after Run has released ServiceMutex.
        Slot.ReturnQueued(Handler);
    }
    void Close() override {
        Service.Run(Operation::CloseInput);
        // Must not be reached from a handler on the delivery thread: that thread already holds
        // DeliveryMutex, which is not recursive. If Run throws, the input stays registered.
        Service.Forget(*this);
    }

    // Called by Deliver without ServiceMutex. The message has at least one byte, since
    // SplitMessages makes no empty ones.
    void Receive(std::span<const std::uint8_t> message) {
        if (!Started)
            return;
        // System Exclusive data goes through the buffers queued with AddBuffer; other messages
        // reach the handler directly and carry no buffer.
        if (message[0] == 0xF0)
            Slot.Deliver(message, Handler);
        else
            Handler({MidiInputEvent::Kind::Data, message, nullptr});
    }

    InProcessMidiService& Service;
    const int DeviceId;

private:
    const MidiInputHandler Handler;
    ReceiveBufferSlot Slot;
    // Atomic because Start and Stop write it on the caller's thread while the delivery thread
    // reads it without a lock. Stop does not wait, so a message already past the check still
    // arrives.
    std::atomic<bool> Started = false;
};

class InProcessOutput : public MidiOutputConnection {
public:
    using Operation = InProcessMidiService::Operation;

    InProcessOutput(InProcessMidiService& owner, int device) : Service(owner), DeviceId(device) {}
    ~InProcessOutput() override { Service.Forget(*this); }

    void SendShort(std::uint32_t message) override {
        Service.Run(Operation::SendShort);
        const ShortMessage shortMessage(message);
        // Tested before Closed, so an invalid message raises the error on a closed output too.
        if (shortMessage.Bytes().empty())
            throw MidiError(BadMessageCode, "The status byte of the short message is not valid.");
        if (!Closed)
            Service.Record(DeviceId, shortMessage.Bytes());
    }
    void SendLong(std::span<const std::uint8_t> bytes) override {
        Service.Run(Operation::SendLong);
        if (!Closed)
            Service.Record(DeviceId, bytes);
    }
    // Waits for a delivery under way, as a close of a real port may wait for the service's
    // thread: a caller that holds a lock which an input's handler needs deadlocks here.
    void Close() override {
        Service.Run(Operation::CloseOutput);
        // Set before the wait, so that sends from a handler still running are dropped from here
        // on.
        Closed = true;
        Service.Forget(*this);
        Service.WaitForDelivery();
    }

    InProcessMidiService& Service;
    const int DeviceId;

private:
    // A send that meets the close is dropped, as a real service drops it.
    std::atomic<bool> Closed = false;
};

// The thread starts using the mutexes and queues at once, so DeliveryThread has to stay the last
// member declared: members are built in that order.
InProcessMidiService::InProcessMidiService() : DeliveryThread([this] { DeliveryLoop(); }) {}

InProcessMidiService::~InProcessMidiService() {
    {
        // Setting the flag under the lock keeps the delivery thread from missing the wake-up
        // between its test and its wait. Arrivals still in Pending are discarded, but one under
        // way is finished before join returns.
        std::lock_guard lock(ServiceMutex);
        Stopping = true;
    }
    Changed.notify_all();
    DeliveryThread.join();
}

void InProcessMidiService::SetDevices(std::vector<std::string> inputs,
                                      std::vector<std::string> outputs) {
    std::lock_guard lock(ServiceMutex);
    // Connections already open keep their device number, whatever the new lists hold.
    InputNames = std::move(inputs);
    OutputNames = std::move(outputs);
}

void InProcessMidiService::Inject(int deviceId, std::vector<std::uint8_t> bytes) {
    {
        std::lock_guard lock(ServiceMutex);
        // The number is not checked: bytes for a device without an open input find no receiver and
        // are dropped.
        Pending.push_back({deviceId, std::move(bytes)});
    }
    // The delivery thread and WaitUntilDelivered wait on the same condition, so waking just one
    // could wake the wrong one.
    Changed.notify_all();
}

void InProcessMidiService::WaitUntilDelivered() {
    std::unique_lock lock(ServiceMutex);
    // Pending is empty as soon as the last arrival is taken, before its handlers have run, hence
    // the second test. Called from a handler, this would wait for itself.
    Changed.wait(lock, [this] { return Pending.empty() && !Delivering; });
}

std::vector<std::vector<std::uint8_t>> InProcessMidiService::Sent(int deviceId) const {
    std::lock_guard lock(ServiceMutex);
    const auto found = Log.find(deviceId);
    return found == Log.end() ? std::vector<std::vector<std::uint8_t>>{} : found->second;
}

void InProcessMidiService::FailNext(Operation failing, std::string text, std::int32_t code) {
    std::lock_guard lock(ServiceMutex);
    // A second failure for the same operation replaces the first; they do not queue up.
    Failures.insert_or_assign(failing, MidiError(code, text));
}

int InProcessMidiService::Calls(Operation counted) const {
    std::lock_guard lock(ServiceMutex);
    const auto found = Counts.find(counted);
    return found == Counts.end() ? 0 : found->second;
}

bool InProcessMidiService::IsInputOpen(int deviceId) const {
    std::lock_guard lock(ServiceMutex);
    return OpenInputs.contains(deviceId);
}

bool InProcessMidiService::IsOutputOpen(int deviceId) const {
    std::lock_guard lock(ServiceMutex);
    return OpenOutputs.contains(deviceId);
}

int InProcessMidiService::InputCount() {
    std::lock_guard lock(ServiceMutex);
    Enter(Operation::InputCount);
    return static_cast<int>(InputNames.size());
}

std::string InProcessMidiService::InputName(int deviceId) {
    std::lock_guard lock(ServiceMutex);
    Enter(Operation::InputName);
    CheckDevice(deviceId, InputNames.size());
    return InputNames[deviceId];
}

int InProcessMidiService::OutputCount() {
    std::lock_guard lock(ServiceMutex);
    Enter(Operation::OutputCount);
    return static_cast<int>(OutputNames.size());
}

std::string InProcessMidiService::OutputName(int deviceId) {
    std::lock_guard lock(ServiceMutex);
    Enter(Operation::OutputName);
    CheckDevice(deviceId, OutputNames.size());
    return OutputNames[deviceId];
}

std::unique_ptr<MidiInputConnection> InProcessMidiService::OpenInput(int deviceId,
                                                                     MidiInputHandler handler) {
    std::lock_guard lock(ServiceMutex);
    Enter(Operation::OpenInput);
    CheckDevice(deviceId, InputNames.size());
    auto input = std::make_unique<InProcessInput>(*this, deviceId, std::move(handler));
    // The caller owns the connection; the map keeps a plain pointer that Forget removes. Several
    // inputs may share one device number, and each gets every message once started.
    OpenInputs.emplace(deviceId, input.get());
    return input;
}

std::unique_ptr<MidiOutputConnection> InProcessMidiService::OpenOutput(int deviceId) {
    std::lock_guard lock(ServiceMutex);
    Enter(Operation::OpenOutput);
    CheckDevice(deviceId, OutputNames.size());
    auto output = std::make_unique<InProcessOutput>(*this, deviceId);
    OpenOutputs.emplace(deviceId, output.get());
    return output;
}

void InProcessMidiService::Enter(Operation called) {
    const auto failure = Failures.find(called);
    if (failure != Failures.end()) {
        // Copied because the erase destroys the stored error. The failure serves one call and that
        // call is not counted: after FailNext(SendShort), two sends give one error and a count of
        // 1.
        const MidiError error = failure->second;
        Failures.erase(failure);
        throw error;
    }
    ++Counts[called];
}

void InProcessMidiService::Run(Operation called) {
    // For callers that do not hold ServiceMutex; those that do call Enter directly, as locking it
    // twice would deadlock.
    std::lock_guard lock(ServiceMutex);
    Enter(called);
}

void InProcessMidiService::Forget(InProcessInput& input) {
    {
        // Released before the wait below: Deliver takes ServiceMutex while it holds DeliveryMutex,
        // so holding both in the other order could deadlock.
        std::lock_guard lock(ServiceMutex);
        for (auto entry = OpenInputs.begin(); entry != OpenInputs.end(); ++entry) {
            // Compared by address, since other inputs may be open under the same number.
            if (entry->second == &input) {
                OpenInputs.erase(entry);
                break;
            }
        }
    }
    // Waits for a handler of this input that the delivery thread may be running.
    std::lock_guard wait(DeliveryMutex);
}

void InProcessMidiService::Forget(InProcessOutput& output) {
    // No wait is needed, because the delivery thread keeps no pointers to outputs.
    std::lock_guard lock(ServiceMutex);
    for (auto entry = OpenOutputs.begin(); entry != OpenOutputs.end(); ++entry) {
        if (entry->second == &output) {
            OpenOutputs.erase(entry);
            return;
        }
    }
}

void InProcessMidiService::WaitForDelivery() {
    // Waits for the arrival being delivered, not for those still in Pending.
    std::lock_guard wait(DeliveryMutex);
}

void InProcessMidiService::Record(int deviceId, std::span<const std::uint8_t> bytes) {
    std::lock_guard lock(ServiceMutex);
    Log[deviceId].emplace_back(bytes.begin(), bytes.end());
}

void InProcessMidiService::DeliveryLoop() {
    std::unique_lock lock(ServiceMutex);
    for (;;) {
        Changed.wait(lock, [this] { return Stopping || !Pending.empty(); });
        if (Stopping)
            return;
        const Arrival incoming = std::move(Pending.front());
        Pending.pop_front();
        // Set under the same lock as the pop, so WaitUntilDelivered cannot see an empty queue with
        // its last arrival still unhandled.
        Delivering = true;
        // Lets handlers call back into the service, for example to send or inject. An exception
        // from a handler would leave the thread's function and end the process.
        lock.unlock();
        Deliver(incoming);
        lock.lock();
        Delivering = false;
        Changed.notify_all();
    }
}

void InProcessMidiService::Deliver(const Arrival& incoming) {
    std::lock_guard running(DeliveryMutex);
    for (const auto message : SplitMessages(incoming.Bytes)) {
        std::vector<InProcessInput*> receivers;
        {
            std::lock_guard lock(ServiceMutex);
            // Looked up afresh for each message, so an input opened or closed during an arrival
            // counts from the next message on.
            const auto [First, Last] = OpenInputs.equal_range(incoming.DeviceId);
            for (auto entry = First; entry != Last; ++entry)
                receivers.push_back(entry->second);
        }
        // The pointers stay valid without ServiceMutex, because an input being closed or destroyed
        // waits in Forget for the DeliveryMutex held here.
        for (InProcessInput* receiver : receivers)
            receiver->Receive(message);
    }
}
