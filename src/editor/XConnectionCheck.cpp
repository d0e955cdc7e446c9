/*
 * Turns the MIDI bytes that arrived after a request into one verdict with a text for the user.
 * JudgeConnection splits the System Exclusive stream into messages, then tries the answers in a
 * fixed order: an echo of the request, a valid or damaged reply, other traffic, silence. The first
 * that fits is returned, so the order of the tests decides what a mixed trace means. Ports that
 * cannot be used get their verdict from NoPortsVerdict, which needs no trace. Nothing here keeps
 * state between calls.
 */
#include "editor/XConnectionCheck.h"

#include "model/SoundDump.h"

#include <QStringList>
#include <algorithm>
#include <optional>
#include <set>

namespace {

constexpr int DeviceOffset = 3;

std::vector<std::vector<std::uint8_t>> Messages(const QByteArray& sysEx) {
    std::vector<std::vector<std::uint8_t>> messages;
    std::vector<std::uint8_t> current;
    for (const char character : sysEx) {
        // Where char is signed, F0h would be negative and never equal 0xF0 without this cast.
        const auto byte = std::uint8_t(character);
        // A new start drops whatever unfinished bytes came before it: F0 42 F0 43 F7 gives the
        // single message F0 43 F7.
        if (byte == 0xF0)
            current.clear();
        current.push_back(byte);
        if (byte == 0xF7) {
            messages.push_back(current);
            current.clear();
        }
    }
    // An unfinished tail still counts as a message, so a reply that was cut off is not judged as
    // silence.
    if (!current.empty())
        messages.push_back(current);
    return messages;
}

QString KindOfShort(std::uint8_t status) {
    // The mask removes the channel, so 93h counts as 90h, a note. System statuses all become F0h,
    // match no case and are compared whole below.
    switch (status & 0xF0) {
    case 0x80:
    case 0x90:
        return QStringLiteral("notes");
    case 0xB0:
        return QStringLiteral("control changes");
    case 0xC0:
        return QStringLiteral("program changes");
    case 0xE0:
        return QStringLiteral("pitch bends");
    default:
        break;
    }
    if (status == 0xFE)
        return QStringLiteral("active sensing");
    if (status == 0xF8)
        return QStringLiteral("MIDI clock");
    return QStringLiteral("other short messages");
}

QString KindsSeen(const std::vector<std::vector<std::uint8_t>>& messages,
                  const std::vector<std::uint8_t>& statuses) {
    // The set names each kind once, however many messages of it came, and in sorted order, not in
    // order of arrival.
    std::set<QString> kinds;
    for (const std::uint8_t status : statuses)
        kinds.insert(KindOfShort(status));
    for (const std::vector<std::uint8_t>& message : messages) {
        // The maker is the byte after F0h; a message of one byte, such as a lone F0h at the end of
        // the stream, has none to read.
        if (message.size() > 1)
            kinds.insert(ForeignMessageText(message[1]));
        else
            kinds.insert(QStringLiteral("broken System Exclusive"));
    }
    return QStringList(kinds.begin(), kinds.end()).join(QStringLiteral(", "));
}

XConnectionVerdict Verdict(XConnectionAnswer answer, const QString& text, int device = -1) {
    return {answer, text, device};
}

} // namespace

QString ForeignMessageText(std::uint8_t maker) {
    // Only the number is put in upper case and padded, so 7 reads "07h" and the sentence around it
    // stays as it is.
    return QStringLiteral("a message from another device (manufacturer code %1h)")
        .arg(QString::number(maker, 16).toUpper().rightJustified(2, QLatin1Char('0')));
}

QString NoAnswerAdvice(int deviceId) {
    return QStringLiteral("Check the MIDI cable, the chosen ports, that the synthesizer is "
                          "switched on, and that its device number is Device ID (now %1).")
        .arg(deviceId);
}

// A chosen device that has gone is named, so that the user knows which one to plug in.
XConnectionVerdict NoPortsVerdict(const XPortState& input, const XPortState& output) {
    // The sentences add up: with no input chosen and a chosen output that is closed, the user
    // reads both faults and then the advice. The ports are not tested as a whole, so call this
    // only when one of them is unusable.
    QStringList said;
    if (input.Chosen.isEmpty() && output.Chosen.isEmpty())
        said << QStringLiteral("No MIDI input and no MIDI output is chosen.");
    else if (input.Chosen.isEmpty())
        said << QStringLiteral("No MIDI input is chosen.");
    else if (output.Chosen.isEmpty())
        said << QStringLiteral("No MIDI output is chosen.");
    if (!input.Chosen.isEmpty() && !input.Open)
        said << QStringLiteral("The chosen MIDI input \"%1\" is not connected.").arg(input.Chosen);
    if (!output.Chosen.isEmpty() && !output.Open)
        said
            << QStringLiteral("The chosen MIDI output \"%1\" is not connected.").arg(output.Chosen);
    said << QStringLiteral("Connect the synthesizer and choose it under \"MIDI Input\" and "
                           "\"MIDI Output\".");
    return Verdict(XConnectionAnswer::NoPorts, said.join(QLatin1Char(' ')));
}

namespace {

// The first valid dump says who answered; without one, a damaged dump blames the cable.
std::optional<XConnectionVerdict>
JudgeReplies(const std::vector<std::vector<std::uint8_t>>& messages, int deviceId) {
    bool damaged = false;
    for (const std::vector<std::uint8_t>& message : messages) {
        XPatch scratch;
        const XDumpResult result = ValidateDump(message, scratch, EditBufferNumber);
        if (result == XDumpResult::BadChecksum)
            damaged = true;
        // A damaged dump does not end the search, since a valid one later in the trace outweighs
        // it.
        if (result != XDumpResult::Valid)
            continue;
        const int device = message[DeviceOffset];
        // The reply carries one byte, so only the low byte of the Device ID is compared: 261
        // matches a reply from device 5.
        if (device == (deviceId & 0xFF))
            return Verdict(XConnectionAnswer::Works,
                           QStringLiteral("The connection works: the synthesizer answered."));
        return Verdict(XConnectionAnswer::OtherDevice,
                       QStringLiteral("The synthesizer answered as device %1, but Device ID is "
                                      "%2.")
                           .arg(device)
                           .arg(deviceId),
                       device);
    }
    if (damaged)
        return Verdict(XConnectionAnswer::BadChecksum,
                       QStringLiteral("A reply arrived with a bad checksum: a damaged cable or an "
                                      "overloaded MIDI interface changed its bytes."));
    return std::nullopt;
}

} // namespace

XConnectionVerdict JudgeConnection(const XConnectionTrace& trace,
                                   const std::vector<std::uint8_t>& request, int deviceId) {
    const std::vector<std::vector<std::uint8_t>> messages = Messages(trace.SysEx);
    // This comes before the replies are judged, so an echo is reported even if a valid dump
    // arrived too. The whole message must equal the request, byte for byte.
    if (std::ranges::find(messages, request) != messages.end())
        return Verdict(XConnectionAnswer::Loop,
                       QStringLiteral("The request came back unchanged on the input: the "
                                      "MIDI input hears the editor's own output (a MIDI "
                                      "loop). Choose the port the synthesizer sends on as "
                                      "MIDI Input, and check for a thru connection."));
    if (std::optional<XConnectionVerdict> verdict = JudgeReplies(messages, deviceId))
        return *verdict;
    // Short messages alone are enough here: a trace with just FEh is reported as active sensing,
    // which shows that the input works.
    if (!messages.empty() || !trace.ShortStatuses.empty())
        return Verdict(XConnectionAnswer::OtherMessages,
                       QStringLiteral("No reply to the request arrived, only other messages: %1. "
                                      "The input works; check that the synthesizer gets the "
                                      "editor's output and that its device number is Device ID "
                                      "(now %2).")
                           .arg(KindsSeen(messages, trace.ShortStatuses))
                           .arg(deviceId));
    return Verdict(XConnectionAnswer::Silent,
                   QStringLiteral("Nothing arrived within a second. ") + NoAnswerAdvice(deviceId));
}
