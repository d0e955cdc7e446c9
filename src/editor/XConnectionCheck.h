#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

// What "Check Connection" saw in the second after its edit-buffer request, in the order the
// answers are tried.
enum class XConnectionAnswer {
    NoPorts,       // no MIDI input or output is chosen, or a chosen one is not connected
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

// One port as a transfer or the check needs it: the device chosen for it (empty for none) and
// whether that device is open.
struct XPortState {
    QString Chosen;
    bool Open = false;
};

// The verdict on Trace for a request sent to DeviceId.
XConnectionVerdict JudgeConnection(const XConnectionTrace& trace,
                                   const std::vector<std::uint8_t>& request, int deviceId);

// The verdict when the input or the output cannot be used: no device is chosen for it, or the
// chosen device is not connected.
XConnectionVerdict NoPortsVerdict(const XPortState& input, const XPortState& output);

// What a request that got no answer tells the user, with the Device ID the request went to.
QString NoAnswerAdvice(int deviceId);

// "a message from another device (manufacturer code 7Dh)", for a System Exclusive message whose
// second byte is Maker.
QString ForeignMessageText(std::uint8_t maker);
