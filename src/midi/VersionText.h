#pragma once

#include <string>

// What --version prints: FirstLine ("Corvanel Editor 0.9.0"), then the Qt and RtMidi versions
// and the MIDI systems the program can use, one per line. Needs no application object.
std::string VersionText(const std::string& firstLine);
