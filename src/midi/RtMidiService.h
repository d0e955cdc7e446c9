#pragma once

#include "midi/DeviceNames.h"
#include "midi/MidiService.h"

#include <mutex>
#include <string>
#include <vector>

// The MIDI systems that the program can use; one serves all ports and both device lists.
enum class MidiSystem { Alsa, Jack, None };

// CORVANEL_MIDI_API = "alsa", "jack" or "none" chooses the system. Without it the ALSA
// sequencer comes first, then JACK if a server answers, and otherwise none. A chosen system
// that cannot be reached counts as none.
MidiSystem ChooseMidiApi();
const char* MidiSystemName(MidiSystem system);

// The MIDI service over RtMidi. Its client is named "Corvanel", and its own ports never appear
// in the device lists. RtMidi's errors become MidiError with RtMidi's text; nothing goes to
// stderr unless CORVANEL_MIDI_VERBOSE is set. With MidiSystem::None both lists are empty.
class RtMidiService : public MidiService {
public:
    static constexpr const char* ClientName = "Corvanel";

    explicit RtMidiService(MidiSystem chosen);
    MidiSystem System() const { return Api; }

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

    const MidiSystem Api;
    std::mutex ListMutex;
    std::vector<MidiDeviceEntry> InputDevices;  // guarded by ListMutex
    std::vector<MidiDeviceEntry> OutputDevices; // guarded by ListMutex
    bool InputsListed = false;                  // guarded by ListMutex
    bool OutputsListed = false;                 // guarded by ListMutex
};
