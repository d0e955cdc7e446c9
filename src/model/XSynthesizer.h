#pragma once

#include "model/ParameterTable.h"
#include "model/XPatch.h"
#include "model/XReadReport.h"

#include <QString>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

// The synthesizer as the editor mirrors it: the bank of twelve patches, the device settings and
// the modified flag. Everything but Channel belongs to the window thread.
class XSynthesizer {
public:
    XSynthesizer();
    ~XSynthesizer();
    XSynthesizer(const XSynthesizer&) = delete;
    XSynthesizer& operator=(const XSynthesizer&) = delete;

    bool Automation = false;
    bool EditAutomation = false;
    bool ExternalControl = false;
    std::int32_t DeviceID = 0;
    // Read by the MIDI callback threads; std::atomic.
    std::atomic<std::int32_t> Channel = 0;
    std::int32_t Input = 0;
    std::int32_t Thru = 0;
    std::int32_t Output = 0;
    std::int32_t SysExDelay = 0;
    // Whether the bank in memory differs from its bank file.
    bool Modified = false;
    QString PatchFile;
    std::array<XPatch, PatchCount> Patches;
    QString ModelName;

    // Set by the editor window so that the bank title follows Modified.
    std::function<void()> OnModifiedChanged;
    // Called by a binder right after it has set Modified.
    void ModifiedChanged();

    // The member that a device-setting row of the parameter table reads and writes; 0 and no
    // change for XDeviceSetting::None.
    std::int32_t DeviceSetting(XDeviceSetting setting) const;
    void SetDeviceSetting(XDeviceSetting setting, std::int32_t value);

    // Reads the bank file at PatchFile into Patches. A file that does not exist reads as the
    // default bank; one that cannot be read, or has content but neither an "Engine" nor a
    // "PatchNN" section, raises before any patch changes. What the file left out or held in part
    // (an empty file: every patch) and values clamped to their range are in the report.
    XReadReport LoadBank();
    // Writes Patches to PatchFile in one step; a failed write leaves the old file whole.
    void SaveBank();
};
