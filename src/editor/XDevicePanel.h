#pragma once

#include "model/ParameterTable.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class QWidget;
class TMidiWatch;
class XEditorMidi;
class XParamCombo;
class XSynthesizer;

// The device lists that follow the MIDI system: the rows of the three ports, the watch that
// reports changes of the system on the window thread, and the device settings the rows write.
// The MIDI service is made once the window has painted, or sooner when a click needs it.
// Everything here runs on the window thread.
class XDevicePanel {
public:
    // StoreSettings stores the window's settings, the chosen devices among them.
    XDevicePanel(QWidget& window, XSynthesizer& synthesizer, XEditorMidi& midi,
                 std::function<void()> storeSettings);
    ~XDevicePanel();
    XDevicePanel(const XDevicePanel&) = delete;
    XDevicePanel& operator=(const XDevicePanel&) = delete;

    void StartMidiService();
    // A port's row, filled with the device names once the chosen devices are open.
    void AddRow(XDeviceSetting port, XParamCombo* row);
    // Made once the rows exist; the watch goes first at the end, before the MIDI side.
    void WatchDevices();
    void StopWatching();
    // Why there is no MIDI, said once: at start-up when the service is there by then, or else
    // when it reports its arrival.
    void SayMidiNote();
    // Each port's row takes its current list and shows its chosen device.
    void ShowDeviceChoices();
    // A device list's new position is saved with the other settings; a port's list reopens its
    // port.
    void SetDeviceSetting(XDeviceSetting setting, std::int32_t value);

private:
    void FollowDevices();
    // The server's loss is said once; the lists empty and the chosen devices wait for its return.
    void MidiServerGone();

    QWidget& Window;
    XSynthesizer& Synthesizer;
    XEditorMidi& Midi;
    std::function<void()> StoreSettings;
    std::map<XDeviceSetting, XParamCombo*> DeviceRows;
    std::unique_ptr<TMidiWatch> DeviceWatch;
    bool MidiNoteSaid = false;
};
