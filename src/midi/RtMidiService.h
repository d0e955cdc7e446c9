#pragma once

#include "midi/DeviceNames.h"
#include "midi/MidiService.h"
#include "midi/MidiSystemChoice.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class AlsaAnnounceWatch;

// The MIDI service over RtMidi, which the program uses for the ALSA sequencer (and which
// drives JACK too, one client per port, for comparison). Its client is named "Corvanel", and
// its own ports never appear in the device lists. RtMidi's errors become MidiError with
// RtMidi's text; nothing goes to stderr unless CORVANEL_MIDI_VERBOSE is set. With
// MidiSystem::None both lists are empty and Note says why. Under ALSA the sequencer's announce
// port tells of every change, and a listing is made again only after one.
class RtMidiService : public MidiService {
public:
    static constexpr const char* ClientName = "Corvanel";

    explicit RtMidiService(MidiSystem chosen, MidiNote note = {});
    ~RtMidiService() override;
    MidiSystem System() const { return Api; }
    bool Watches() const override { return Announcements != nullptr; }
    MidiNote Note() const override { return Reason; }

    int InputCount() override;
    std::string InputName(int deviceId) override;
    int OutputCount() override;
    std::string OutputName(int deviceId) override;
    std::unique_ptr<MidiInputConnection> OpenInput(int deviceId, MidiInputHandler handler) override;
    std::unique_ptr<MidiOutputConnection> OpenOutput(int deviceId) override;

private:
    // The device DeviceId of the last listing, which device numbers refer to; with ListMutex.
    MidiDeviceEntry Device(bool inputs, int deviceId);
    // The last listing, made now if there was none; with ListMutex held.
    std::vector<MidiDeviceEntry>& Listing(bool inputs);
    std::vector<MidiDeviceEntry> List(bool inputs);

    void Changed(MidiSystemChange change);

    const MidiSystem Api;
    const MidiNote Reason;
    std::atomic<bool> ListingStale = true;
    std::mutex ListMutex;
    std::vector<MidiDeviceEntry> InputDevices;  // guarded by ListMutex
    std::vector<MidiDeviceEntry> OutputDevices; // guarded by ListMutex
    bool InputsListed = false;                  // guarded by ListMutex
    bool OutputsListed = false;                 // guarded by ListMutex
    // Declared last, so that its thread stops before the members above go.
    std::unique_ptr<AlsaAnnounceWatch> Announcements;
};
