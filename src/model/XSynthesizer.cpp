/*
 * Sets up a synthesizer with default patches and links the parameter table's device-setting rows
 * to its members. DeviceSetting and SetDeviceSetting are mirror images, so a new setting needs a
 * case in both. Neither touches Modified nor calls OnModifiedChanged.
 */
#include "model/XSynthesizer.h"

#include "util/ProcessTexts.h"

#include <QCoreApplication>
#include <QDir>

XSynthesizer::XSynthesizer() {
    ModelName = QStringLiteral("Corvanel");
    ProgramDirectory = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
    // A root directory already ends in a separator, so one is added only where it is lacking.
    if (!ProgramDirectory.endsWith(QDir::separator()))
        ProgramDirectory += QDir::separator();
    SysExDelay = 100;
    for (int index = 0; index < PatchCount; ++index) {
        Patches[index] = XPatch{};
        // The reset is given the index, so it must run for each slot and after the assignment,
        // which would wipe its result.
        ResetPatch(Patches[index], index);
    }
}

XSynthesizer::~XSynthesizer() = default;

void XSynthesizer::ModifiedChanged() {
    // Calling an empty std::function throws, and no callback is set until a window installs one.
    if (OnModifiedChanged)
        OnModifiedChanged();
}

std::int32_t XSynthesizer::DeviceSetting(XDeviceSetting setting) const {
    switch (setting) {
    case XDeviceSetting::SysExDelay:
        return SysExDelay;
    case XDeviceSetting::DeviceID:
        return DeviceID;
    case XDeviceSetting::Channel:
        return Channel;
    case XDeviceSetting::Input:
        return Input;
    case XDeviceSetting::Thru:
        return Thru;
    case XDeviceSetting::Output:
        return Output;
    case XDeviceSetting::None:
        break;
    }
    return 0;
}

void XSynthesizer::SetDeviceSetting(XDeviceSetting setting, std::int32_t value) {
    switch (setting) {
    case XDeviceSetting::SysExDelay:
        SysExDelay = value;
        return;
    case XDeviceSetting::DeviceID:
        DeviceID = value;
        return;
    case XDeviceSetting::Channel:
        Channel = value;
        return;
    case XDeviceSetting::Input:
        Input = value;
        return;
    case XDeviceSetting::Thru:
        Thru = value;
        return;
    case XDeviceSetting::Output:
        Output = value;
        return;
    case XDeviceSetting::None:
        return;
    }
}
