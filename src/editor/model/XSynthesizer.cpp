/*
 * Gives the synthesizer its starting state and opens its device settings to callers that pick one
 * by an enum value. The getter and the setter pair each value with the same member, so a new
 * setting needs a case in both.
 */
#include "editor/model/XSynthesizer.h"

#include "util/ProcessTexts.h"

#include <QCoreApplication>
#include <QDir>

// applicationDirPath needs the application object, so that has to exist before a synthesizer is
// built.
XSynthesizer::XSynthesizer() {
    ModelName = QStringLiteral("Corvanel");
    ProgramDirectory = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
    // A root directory already ends with a separator, so one is added only where it is lacking.
    if (!ProgramDirectory.endsWith(QDir::separator()))
        ProgramDirectory += QDir::separator();
    SysExDelay = 100;
    Multi = std::make_unique<XMulti>();
    for (int Index = 0; Index < PatchCount; ++Index) {
        Patches[Index] = XPatch{};
        ResetPatch(Patches[Index], Index);
    }
}

XSynthesizer::~XSynthesizer() = default;

void XSynthesizer::ModifiedChanged() {
    // Calling an empty std::function would throw, so having no listener is allowed.
    if (OnModifiedChanged)
        OnModifiedChanged();
}

std::int32_t XSynthesizer::DeviceSetting(XDeviceSetting Setting) const {
    switch (Setting) {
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
    // None reads as 0, which a caller cannot tell from a setting that holds 0.
    return 0;
}

void XSynthesizer::SetDeviceSetting(XDeviceSetting Setting, std::int32_t Value) {
    switch (Setting) {
    case XDeviceSetting::SysExDelay:
        SysExDelay = Value;
        return;
    case XDeviceSetting::DeviceID:
        DeviceID = Value;
        return;
    case XDeviceSetting::Channel:
        Channel = Value;
        return;
    case XDeviceSetting::Input:
        Input = Value;
        return;
    case XDeviceSetting::Thru:
        Thru = Value;
        return;
    case XDeviceSetting::Output:
        Output = Value;
        return;
    case XDeviceSetting::None:
        return;
    }
}
