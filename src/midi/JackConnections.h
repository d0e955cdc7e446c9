#pragma once

#include "midi/MidiService.h"

#include <atomic>
#include <memory>

class JackMidiService;
struct JackMidiPort;

// The connections that the JACK service hands out, each over one port of its client. Closing
// one ends its port at once (the service takes it out of the graph afterwards); a dead one, whose
// server went, takes sends without complaint and closes at once.
class JackInputConnection : public MidiInputConnection {
public:
    JackInputConnection(std::shared_ptr<JackMidiService> service,
                        std::shared_ptr<JackMidiPort> port);
    ~JackInputConnection() override;

    void AddBuffer(MidiBufferHeader& buffer) override;
    void Start() override;
    void Stop() override;
    void Reset() override;
    void Close() override;

private:
    const std::shared_ptr<JackMidiService> Service;
    const std::shared_ptr<JackMidiPort> Port;
    std::atomic<bool> Closed = false;
};

// Safe from several threads at once: the window's sends and the thru forwarding's; a close meets
// a send under way without waiting for it.
class JackOutputConnection : public MidiOutputConnection {
public:
    JackOutputConnection(std::shared_ptr<JackMidiService> service,
                         std::shared_ptr<JackMidiPort> port);
    ~JackOutputConnection() override;

    void SendShort(std::uint32_t message) override;
    void SendLong(std::span<const std::uint8_t> bytes) override;
    void SendLatestControl(std::uint32_t message) override;
    bool KeepsLatestControl() const override { return true; }
    void Close() override;
    std::optional<MidiOutputProgress> Progress() const override;

private:
    // A dead connection drops what it is given: the watch reports the server's loss once.
    void Send(std::span<const std::uint8_t> bytes);

    const std::shared_ptr<JackMidiService> Service;
    const std::shared_ptr<JackMidiPort> Port;
    std::atomic<bool> Closed = false;
};
