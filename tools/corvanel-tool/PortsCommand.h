#pragma once

#include <ostream>

// Prints the MIDI input and output devices as the editor lists them: "<None>" at position 0,
// then every device with its list position, inputs first. Uses the same MIDI service as the
// editor. Returns the exit status.
int RunPortsCommand(std::ostream& out);
