#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

// What "Check Connection" saw in the second after its edit-buffer request, in the order the
// answers are tried.
enum class XConnectionAnswer {
    NoPorts,       // no MIDI input or output is chosen
    Loop,          // the request came back unchanged: the input is the output's echo
    Works,         // a good reply of the chosen device
    OtherDevice,   // a good reply, but of another device number
    BadChecksum,   // a reply that the cable or the interface damaged
    OtherMessages, // no reply, but other messages arrived
    Silent,        // nothing at all
};

struct XConnectionVerdict {
    XConnectionAnswer Answer = XConnectionAnswer::Silent;
    // What the user reads, in plain words.
    QString Text;
    // For OtherDevice: the device number the reply came from.
    int ReplyDevice = -1;
};

// What arrived while the check waited: the System Exclusive bytes in arrival order, and the
// status byte of each short message.
struct XConnectionTrace {
    QByteArray SysEx;
    std::vector<std::uint8_t> ShortStatuses;
};

// The verdict on Trace for a request sent to DeviceId.
XConnectionVerdict JudgeConnection(const XConnectionTrace& trace,
                                   const std::vector<std::uint8_t>& request, int deviceId);

// The verdict when no input or no output is chosen.
XConnectionVerdict NoPortsVerdict(bool inputChosen, bool outputChosen);
