#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>

// The seam between the port classes and a MIDI service: the RtMidi backend in the program, the
// in-process backend in tests. Device numbers count from 0 in the order of the name lists.

// A failed call into the service. Code is the service's result code (never 0) and what() is the
// service's own description of it.
class MidiError : public std::runtime_error {
public:
    MidiError(std::int32_t code, const std::string& text);
    std::int32_t Code() const { return ResultCode; }

private:
    std::int32_t ResultCode;
};

// Describes a receive buffer to the service, which fills it with System Exclusive bytes and
// hands it back through the input handler.
struct MidiBufferHeader {
    static constexpr std::uint32_t Done = 1;

    std::uint8_t* Data = nullptr;
    std::uint32_t BufferLength = 0;
    std::uint32_t BytesRecorded = 0;
    std::uint32_t Flags = 0;
};

// What the service hands to an input's handler, always on a thread of the service.
struct MidiInputEvent {
    enum class Kind {
        // One complete short message of one to three bytes in Bytes, status byte first.
        Data,
        // The queued receive buffer came back; Buffer says how much of it was recorded.
        LongData,
    };

    Kind Type = Kind::Data;
    std::span<const std::uint8_t> Bytes;
    MidiBufferHeader* Buffer = nullptr;
};

// Never throws: it runs on the service's thread, where an error has nowhere to go.
using MidiInputHandler = std::function<void(const MidiInputEvent& event)>;

// An open input device. Destroying it closes the device if Close did not, and returns only when
// no call of its handler runs any more; none starts afterwards.
class MidiInputConnection {
public:
    virtual ~MidiInputConnection() = default;
    // Queues Buffer as the receive buffer; the service keeps the pointer until it hands it back.
    virtual void AddBuffer(MidiBufferHeader& buffer) = 0;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    // Hands the queued buffer back through the handler, with what was recorded so far.
    virtual void Reset() = 0;
    virtual void Close() = 0;
};

// An open output device; destroying it closes the device if Close did not.
class MidiOutputConnection {
public:
    virtual ~MidiOutputConnection() = default;
    // Status in bits 0 to 7, Data1 in bits 8 to 15, Data2 in bits 16 to 23. Only the bytes that
    // the status byte's message has go on the wire.
    virtual void SendShort(std::uint32_t message) = 0;
    // The bytes go out unchanged, leading F0 and trailing F7 included.
    virtual void SendLong(std::span<const std::uint8_t> bytes) = 0;
    virtual void Close() = 0;
};

// Every operation may raise MidiError. Safe to call from any thread.
class MidiService {
public:
    virtual ~MidiService() = default;
    virtual int InputCount() = 0;
    virtual std::string InputName(int deviceId) = 0;
    virtual int OutputCount() = 0;
    virtual std::string OutputName(int deviceId) = 0;
    virtual std::unique_ptr<MidiInputConnection> OpenInput(int deviceId,
                                                           MidiInputHandler handler) = 0;
    virtual std::unique_ptr<MidiOutputConnection> OpenOutput(int deviceId) = 0;
};

// The service that ports made from now on use: the RtMidi backend, made on first use with the
// API that the environment chooses, unless a ScopedMidiService installed another.
std::shared_ptr<MidiService> CurrentMidiService();

// Installs a service for its own lifetime and puts the previous one back afterwards. Ports keep
// the service they were made with.
class ScopedMidiService {
public:
    explicit ScopedMidiService(std::shared_ptr<MidiService> replacement);
    ~ScopedMidiService();
    ScopedMidiService(const ScopedMidiService&) = delete;
    ScopedMidiService& operator=(const ScopedMidiService&) = delete;

private:
    std::shared_ptr<MidiService> Previous;
};
