#include "midi/JackMidiPort.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace {

// How long a sender waits for room at an output that has no connection, before it drops.
constexpr auto UnconnectedPatience = std::chrono::seconds(2);
// How long a change of the port list waits for the server's cycles.
constexpr auto CyclePatience = std::chrono::seconds(1);

void Signal(int descriptor) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(descriptor, &one, sizeof one);
}

} // namespace

JackSignals::JackSignals()
    : MonitorFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      DeliveryFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

JackSignals::~JackSignals() {
    close(MonitorFd);
    close(DeliveryFd);
}

void JackSignals::WakeMonitor() const {
    Signal(MonitorFd);
}

void JackSignals::WakeDelivery() const {
    Signal(DeliveryFd);
}

JackClientLink::~JackClientLink() {
    delete Current.load();
}

void JackClientLink::Process(std::uint32_t frames) {
    Entered.fetch_add(1);
    bool received = false;
    if (const JackPortList* list = Current.load()) {
        for (const std::shared_ptr<JackMidiPort>& port : list->Ports) {
            void* buffer = jack_port_get_buffer(port->Handle, frames);
            if (port->IsInput)
                received |= port->Receive(buffer);
            else
                port->Transmit(buffer);
        }
    }
    Left.fetch_add(1);
    if (received)
        Signals->WakeDelivery();
}

void JackClientLink::Add(const std::shared_ptr<JackMidiPort>& port) {
    std::lock_guard lock(ChangeMutex);
    const JackPortList* list = Current.load();
    std::vector<std::shared_ptr<JackMidiPort>> ports = list ? list->Ports : decltype(ports){};
    ports.push_back(port);
    Publish(std::move(ports));
}

void JackClientLink::Remove(const std::shared_ptr<JackMidiPort>& port) {
    std::lock_guard lock(ChangeMutex);
    const JackPortList* list = Current.load();
    if (!list)
        return;
    std::vector<std::shared_ptr<JackMidiPort>> ports = list->Ports;
    std::erase(ports, port);
    Publish(std::move(ports));
}

void JackClientLink::MarkDead() {
    std::lock_guard lock(ChangeMutex);
    if (const JackPortList* list = Current.load()) {
        for (const std::shared_ptr<JackMidiPort>& port : list->Ports)
            port->Dead = true;
    }
}

bool JackClientLink::HasPorts() {
    std::lock_guard lock(ChangeMutex);
    const JackPortList* list = Current.load();
    return list && !list->Ports.empty();
}

// The ports hold their link, so the list is emptied for both to go.
void JackClientLink::Clear() {
    std::lock_guard lock(ChangeMutex);
    delete Current.exchange(nullptr);
}

// A cycle that began before the swap may still read the old list; one that begins after it
// reads the new one. So the old list goes once every cycle begun before the swap has ended.
// A server that runs no cycle for a second has gone or stalled: its list is left as it is.
void JackClientLink::Publish(std::vector<std::shared_ptr<JackMidiPort>> ports) {
    JackPortList* old = Current.exchange(new JackPortList{std::move(ports)});
    const std::uint64_t begun = Entered.load();
    const auto deadline = std::chrono::steady_clock::now() + CyclePatience;
    while (Left.load() < begun) {
        if (std::chrono::steady_clock::now() > deadline || Down)
            return;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    delete old;
}

void JackClientLink::WaitForCycles(std::uint64_t count) const {
    const std::uint64_t target = Entered.load() + count;
    const auto deadline = std::chrono::steady_clock::now() + CyclePatience;
    while (Left.load() < target && std::chrono::steady_clock::now() < deadline && !Down)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

JackMidiPort::JackMidiPort(bool input, MidiInputHandler handler,
                           std::shared_ptr<JackClientLink> link)
    : IsInput(input), Handler(std::move(handler)), Link(std::move(link)),
      Ring(input ? InputRingSize : OutputRingSize) {}

// Events that arrive before the start are skipped, and so is the rest of a System Exclusive
// message that began before it or lost a piece to a full ring: the handler sees whole messages.
bool JackMidiPort::Receive(void* buffer) {
    bool received = false;
    const jack_nframes_t count = jack_midi_get_event_count(buffer);
    for (jack_nframes_t index = 0; index < count; ++index) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, buffer, index) != 0 || event.size == 0)
            continue;
        const std::span<const std::uint8_t> bytes(event.buffer, event.size);
        const bool sysEx = bytes[0] == 0xF0 || (InSysEx && bytes[0] < 0x80);
        const bool continued = sysEx && bytes[0] != 0xF0;
        if (sysEx)
            InSysEx = bytes.back() != 0xF7;
        if (bytes[0] == 0xF0)
            DroppingSysEx = false;
        const std::span<const std::uint8_t> message =
            sysEx ? bytes : bytes.first(std::min<std::size_t>(3, bytes.size()));
        const bool skipped = !Started || Dead || (continued && DroppingSysEx) ||
                             !Ring.TryPush(message, sysEx);
        if (skipped && sysEx)
            DroppingSysEx = InSysEx;
        received |= !skipped;
    }
    return received;
}

void JackMidiPort::Transmit(void* buffer) {
    TransmitRing(buffer);
    Carried.store(Ring.ReadCount(), std::memory_order_release);
}

// Only once the connection exists in this cycle's graph do messages leave the ring; a long
// System Exclusive message that does not fit goes on in the next cycle, a short one waits whole.
// A cycle takes only what was given before it began: a sender whose value found its note taken
// in this cycle puts a new note in the ring, which must wait for the next one.
void JackMidiPort::TransmitRing(void* buffer) {
    jack_midi_clear_buffer(buffer);
    const bool connected = jack_port_connected(Handle) > 0;
    Connected.store(connected, std::memory_order_relaxed);
    if (!connected || Dead)
        return;
    const std::uint64_t given = Ring.WrittenCount();
    while (Ring.ReadCount() < given && Ring.Begin()) {
        if (Ring.Marked()) {
            if (!TransmitNote(buffer))
                return;
            continue;
        }
        const std::size_t ready = Ring.Ready();
        const std::size_t room = jack_midi_max_event_size(buffer);
        const std::size_t piece = std::min(ready, room);
        if (piece == 0 || (piece < Ring.Remaining() && Ring.FirstByte() != 0xF0))
            return;
        jack_midi_data_t* target = jack_midi_event_reserve(buffer, 0, piece);
        if (!target)
            return;
        Ring.Take(target, piece);
        if (Ring.Length() > 0)
            return;
    }
}

// Only SendLatest marks an output's messages, and its notes are short enough to arrive whole.
bool JackMidiPort::TransmitNote(void* buffer) {
    ControlChangeCells::Note note{};
    if (Ring.Ready() < note.size() || jack_midi_max_event_size(buffer) < 3)
        return false;
    Ring.Take(note.data(), note.size());
    if (const auto message = Controls.Take(note)) {
        if (jack_midi_data_t* target = jack_midi_event_reserve(buffer, 0, message->size()))
            std::copy(message->begin(), message->end(), target);
    }
    return true;
}

void JackMidiPort::Deliver(std::vector<std::uint8_t>& scratch) {
    bool sysEx = false;
    while (Ring.Pop(scratch, sysEx)) {
        if (!Started || Dead)
            continue;
        if (sysEx)
            Slot.Deliver(scratch, Handler);
        else
            Handler({MidiInputEvent::Kind::Data, scratch, nullptr});
    }
}

void JackMidiPort::Send(std::span<const std::uint8_t> bytes) {
    if (Dead)
        return;
    std::lock_guard lock(SendMutex);
    Controls.Close();
    Push(bytes, false);
}

void JackMidiPort::SendLatest(std::uint8_t status, std::uint8_t number, std::uint8_t value) {
    if (Dead)
        return;
    std::lock_guard lock(SendMutex);
    ControlChangeCells::Note note;
    switch (Controls.Place(status, number, value, note)) {
    case ControlChangeCells::Placed::Replaced:
        return;
    case ControlChangeCells::Placed::NoteMade:
        if (!Push(note, true))
            Controls.Drop(note);
        return;
    case ControlChangeCells::Placed::NoCell:
        Controls.Close();
        Push(std::array{status, number, value}, false);
        return;
    }
}

bool JackMidiPort::Push(std::span<const std::uint8_t> bytes, bool marked) {
    const auto patience = std::chrono::steady_clock::now() + UnconnectedPatience;
    return Ring.PushWaiting(
        bytes,
        [&] {
            return !Dead && !Link->Down &&
                   (Connected.load(std::memory_order_relaxed) ||
                    std::chrono::steady_clock::now() < patience);
        },
        std::chrono::microseconds(500), marked);
}
