#pragma once

// JACK and ALSA print their complaints to stderr unless told otherwise; the program reports
// failures through its own errors instead. With CORVANEL_MIDI_VERBOSE set they keep talking.
void SilenceMidiLibraries();
bool MidiVerbose();
