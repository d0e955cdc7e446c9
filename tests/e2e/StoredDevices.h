#pragma once

#include "util/XRegistry.h"

#include <QString>
#include <string>

// The editor's per-user settings with MIDI Input and MIDI Output stored by name, as a user who
// picked them before would have them.
inline void StoreDevices(const QString& input, const QString& output) {
    XRegistry registry;
    registry.OpenKey(QStringLiteral("\\Software\\Quillvane\\Corvanel"));
    registry.WriteGroupString("MIDI", "Input", input);
    registry.WriteGroupString("MIDI", "Output", output);
}

inline void StoreDevices(const std::string& input, const std::string& output) {
    StoreDevices(QString::fromStdString(input), QString::fromStdString(output));
}
