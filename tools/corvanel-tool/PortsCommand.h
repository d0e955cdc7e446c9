#pragma once

#include <ostream>

// Prints the MIDI input and output devices as the editor lists them: "<None>" at position 0,
// then every device with its list position, inputs first. Uses the same MIDI service as the
// editor. Why no MIDI system is there, when none is, goes to Err, as the editor tells it; an
// unknown CORVANEL_MIDI_API lists nothing and returns 2. Returns the exit status.
int RunPortsCommand(std::ostream& out, std::ostream& err);
