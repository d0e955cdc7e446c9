#pragma once

#include <memory>
#include <ostream>

class MidiService;

// Prints the MIDI input and output devices of Service as the editor lists them: "<None>" at
// position 0, then every device with its list position, inputs first. Why no MIDI system is
// there, when none is, goes to Err, as the editor tells it; a service that refused the system
// asked for lists nothing and returns 2. Returns the exit status.
int RunPortsCommand(const std::shared_ptr<MidiService>& service, std::ostream& out,
                    std::ostream& err);
