#pragma once

#include <QString>
#include <QStringList>
#include <set>
#include <stdexcept>

// How the emulated synthesizer behaves: its addresses and the faults it plays on purpose.
struct XEmulatorSettings {
    int Channel = 0; // 0..15, shown and given on the command line as 1..16
    int DeviceID = 0;
    int ReplyDelay = 0;             // milliseconds before each reply
    bool Silent = false;            // requests are never answered
    bool Foreign = false;           // a foreign System Exclusive message goes before each reply
    bool ForeignOnly = false;       // the foreign message goes instead of each reply
    bool Echo = false;              // every message goes back unchanged, as through a MIDI loop
    bool AnyDevice = false;         // requests and dumps of every device number are taken
    std::set<int> BadChecksum = {}; // patch numbers whose replies carry a wrong checksum
    std::set<int> Truncate = {};    // patch numbers whose replies are cut short
};

struct XEmulatorOptions {
    XEmulatorSettings Settings;
    QString BankPath; // empty: the default patches
    QString SavePath; // empty: nothing is written at the end
    bool ReadInput = true;
    bool Help = false;
    bool Version = false;
};

// A command line that cannot be run; what() is one line that says why.
class XUsageError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Reads the arguments after the program name. Raises XUsageError for an unknown option, a
// missing or bad value, or a bank path whose extension is neither .cvb nor .syx.
XEmulatorOptions ParseEmulatorArguments(const QStringList& arguments);

QString EmulatorUsage();
