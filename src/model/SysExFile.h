#pragma once

#include "model/XReadReport.h"

#include <QByteArray>
#include <QString>

class XSynthesizer;

// What an import of System Exclusive data did.
struct XImportResult {
    bool Stopped = false; // a dump with a bad checksum ended the import
    QString ErrorText;    // InvalidChecksumText of that dump; empty when the import ran to the end
    int Imported = 0;     // dumps taken into the bank
    int Skipped = 0;      // messages left out: foreign, malformed, or for a number with no slot
    // What was not read as the file holds it: values clamped to their range, a dump the file
    // ends inside of, and (for a bank file) patches it leaves out or holds in part.
    XReadReport Report;
};

// Takes every valid sound dump in Data into the bank of Synthesizer. Messages are cut at each
// F7h; a dump for the edit buffer (127) lands in CurrentIndex, one for 0..11 in that slot, with
// the slot's default name. Everything else is skipped without a report, except a dump with a bad
// checksum, which stops the import and leaves what came before it in the bank. Bytes after the
// last F7h are not read; when they begin a message (the file was cut inside a dump), the report
// says so, as it names every value it clamped to its row's range. Modified is left to the caller.
// Raises std::out_of_range for a CurrentIndex outside 0..11 before anything changes.
XImportResult ImportSysEx(XSynthesizer& synthesizer, const QByteArray& data, int currentIndex);

// ImportSysEx of the file at Path, read whole with ReadFileBytes: a file that cannot be read, or
// is no regular file, or is too large, raises an error naming it before any patch changes.
XImportResult ImportSysExFile(XSynthesizer& synthesizer, const QString& path, int currentIndex);

// The twelve dumps of the bank, numbered 0 to 11 (384 bytes), and the dump of one patch for the
// edit buffer (32 bytes), with the synthesizer's DeviceID. Write them with WriteFileBytes, which
// replaces the file in one step.
QByteArray ExportBank(const XSynthesizer& synthesizer);
QByteArray ExportPatch(const XSynthesizer& synthesizer, int currentIndex);
