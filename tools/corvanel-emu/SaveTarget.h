#pragma once

#include <QString>

class XEmulator;

// Raises std::runtime_error, with a text naming Path and the cause, when the memories could not
// be written there at the end: Path is a folder, a FIFO or a device, its folder is missing or
// cannot be written, or a file there cannot be replaced. It finds out the way the final save works,
// by creating a temporary file beside Path, which it removes again.
void CheckSaveTarget(const QString& path);

// Where the memories went at the end.
struct XSaveOutcome {
    QString SavedTo; // Path, or the file in the temporary folder that took them instead
    QString Error;   // why Path could not be written; empty when it was
};

// Writes the memories to Path, or, when that fails, to a new file of the same format in the
// temporary folder, so that a session's memories are never lost. Raises only when that fails too.
XSaveOutcome SaveMemories(XEmulator& emulator, const QString& path);
