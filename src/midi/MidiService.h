#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

// The seam between the port classes and a MIDI service: the RtMidi and JACK backends in the
// programs, the in-process backend in tests. A program makes its service once, in main
// (ChooseMidiService), and hands it to what makes ports. Device numbers count from 0 in the
// order of the name lists.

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

// How far an output's real-time cycles have carried what it was given, in bytes since it opened:
// a message given when Queued stood at Q has left in a cycle that has ended once Carried reaches
// Q, so a message given from then on leaves in a later cycle.
struct MidiOutputProgress {
    std::uint64_t Queued = 0;
    std::uint64_t Carried = 0;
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
    // A control change, packed as for SendShort, of which only the newest value matters: an
    // output that keeps the latest (KeepsLatestControl) lets it take the place of an earlier one
    // of its channel and controller that has not left yet and was given after every other
    // message still waiting, so that none of its cycles carries the controller twice. Others
    // send it as SendShort does.
    virtual void SendLatestControl(std::uint32_t message) { SendShort(message); }
    virtual bool KeepsLatestControl() const { return false; }
    virtual void Close() = 0;
    // For an output whose messages leave in real-time cycles; nothing for one without.
    virtual std::optional<MidiOutputProgress> Progress() const { return std::nullopt; }
};

// What a watch of the MIDI system reports.
enum class MidiSystemChange {
    // A device came or went, or was renamed: the device lists may differ from the last ones.
    DevicesChanged,
    // The server went away: every open connection is dead, and the lists are empty.
    ServerGone,
    // A server answers again; the lists are filled once more.
    ServerBack,
};

// Runs on a thread of the service; never throws, never waits for the window thread.
using MidiChangeHandler = std::function<void(MidiSystemChange change)>;

// Why a service offers no MIDI, for the user to read; empty when it does.
struct MidiNote {
    std::string Text;
    // True when the program refused the MIDI system asked for, rather than found none.
    bool Refused = false;
};

// Every operation may raise MidiError. Safe to call from any thread.
class MidiService {
public:
    // Ends the registration of one handler: destroying it returns only when no call of that
    // handler runs any more, and none starts afterwards.
    class WatchToken {
    public:
        WatchToken(MidiService& service, int number) : Service(service), Number(number) {}
        ~WatchToken() { Service.Unwatch(Number); }
        WatchToken(const WatchToken&) = delete;
        WatchToken& operator=(const WatchToken&) = delete;

    private:
        MidiService& Service;
        const int Number;
    };

    virtual ~MidiService() = default;
    // Handler learns of every change that the service's own watch of the system sees; a
    // service without a watch never calls it. The token must not outlive the service.
    std::unique_ptr<WatchToken> Watch(MidiChangeHandler handler);
    // Whether the service follows the system by itself: without a watch, device lists are
    // read again at every count.
    virtual bool Watches() const { return false; }
    // A service made on a thread of its own begins its making, without waiting for it.
    virtual void Prepare() {}
    // False while the service is still to be made, when every other operation but Prepare waits
    // for it.
    virtual bool Ready() const { return true; }
    virtual MidiNote Note() const { return {}; }
    virtual int InputCount() = 0;
    virtual std::string InputName(int deviceId) = 0;
    virtual int OutputCount() = 0;
    virtual std::string OutputName(int deviceId) = 0;
    virtual std::unique_ptr<MidiInputConnection> OpenInput(int deviceId,
                                                           MidiInputHandler handler) = 0;
    virtual std::unique_ptr<MidiOutputConnection> OpenOutput(int deviceId) = 0;

protected:
    // Calls every handler in turn, on the calling thread of the service.
    void Report(MidiSystemChange change);

private:
    void Unwatch(int number);

    std::mutex WatchMutex;
    std::map<int, MidiChangeHandler> Watchers; // guarded by WatchMutex
    int NextWatcher = 0;                       // guarded by WatchMutex
};
