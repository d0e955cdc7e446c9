/*
 * Plays the part of a synthesizer on a MIDI link: it holds a bank of patches and an edit buffer,
 * changes them on incoming messages and panel commands, and answers dump requests, with faults
 * added where the settings ask for them. Receive and PanelCommand lock StateMutex, let a handler
 * change the state and fill an XOutcome with messages to send and lines to trace, then unlock and
 * pass it to Deliver. Deliver waits out any delay and calls OnSend and OnTrace under EventMutex.
 * The handlers in between take no lock, so they rely on their caller holding StateMutex.
 */
#include "Emulator.h"

#include "PatchTarget.h"
#include "model/BankFormat.h"
#include "model/ParameterTable.h"
#include "model/SoundDump.h"
#include "util/Clock.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace {

constexpr std::uint8_t ControlChange = 0xB0;
constexpr std::uint8_t ProgramChange = 0xC0;
constexpr std::uint8_t RequestType = 0x00;
constexpr std::uint8_t DumpType = 0x10;
// Positions in a message that starts F0h 3Eh 19h: the device number follows, then the type byte
// that tells requests from dumps.
constexpr int DeviceOffset = 3;
constexpr int TypeOffset = 4;
// The checksum sits just before the closing F7h.
constexpr int ChecksumOffset = DumpSize - 2;
// A reply cut off after its first half, still closed with F7h so that it travels as one
// message on every MIDI API and reaches the receiver as a dump that is too short.
constexpr int TruncatedLength = DumpSize / 2;
// 7Dh is the manufacturer number kept for non-commercial use, so no real device owns it.
const XMessage ForeignMessage{0xF0, 0x7D, 0x01, 0x02, 0x03, 0xF7};

// Printed by Run for "help". The command words here must be kept in step with the table in Run.
const char* PanelHelp[] = {
    "cc CONTROL VALUE   turn a control: CONTROL is a controller number or a name such as "
    "Registration, VALUE 0 to 127",
    "program SLOT       change the program: SLOT is A1 to C4, or a program number 0 to 127",
    "dump SLOT          send the dump of SLOT (A1 to C4, or edit) unasked",
    "show [SLOT]        print the bytes of SLOT, the edit buffer without one",
    "help               print these commands",
};

QString HexBytes(std::span<const std::uint8_t> bytes) {
    QStringList words;
    for (std::uint8_t byte : bytes)
        words << QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
    return words.join(QLatin1Char(' '));
}

// Numbers taken from a message must pass this before PatchOf, whose bounds-checked lookup throws
// for anything that is neither a memory nor the edit buffer.
bool IsTarget(int number) {
    return (number >= 0 && number < PatchCount) || number == EditBufferNumber;
}

// Items holds the entries separated by carriage returns, and the value is the index. A value past
// the last entry gives an empty text, which DescribeValue takes as "no name to show".
QString ListEntry(const XParameterRow& row, int value) {
    const QStringList entries = QString::fromLatin1(row.Items).split(QLatin1Char('\r'));
    return value < entries.size() ? entries[value] : QString();
}

// Shows the value as received, not as stored: a switch turned to 64 reads "64 (on)" although
// StoredValue puts the row's Max in the patch.
QString DescribeValue(const XParameterRow& row, int value) {
    const QString text = QStringLiteral("%1 %2").arg(QLatin1String(row.Label)).arg(value);
    if (row.Kind == XRowKind::Switch)
        return text + (value != 0 ? QStringLiteral(" (on)") : QStringLiteral(" (off)"));
    if (row.Kind == XRowKind::List && !ListEntry(row, value).isEmpty())
        return text + QStringLiteral(" (%1)").arg(ListEntry(row, value));
    return text;
}

// A switch has two stored states, so 1 and 127 both become Max and 0 becomes Min. Other kinds keep
// the received value unchanged.
std::uint8_t StoredValue(const XParameterRow& row, int value) {
    if (row.Kind == XRowKind::Switch)
        return static_cast<std::uint8_t>(value != 0 ? row.Max : row.Min);
    return static_cast<std::uint8_t>(value);
}

std::vector<const XParameterRow*> PatchRowsByByte() {
    std::vector<const XParameterRow*> rows;
    for (const XParameterRow& row : ParameterTable()) {
        // A negative Byte means that the row has no place in the patch data, where it could not be
        // used as an index.
        if (row.Byte >= 0)
            rows.push_back(&row);
    }
    std::ranges::sort(rows, {}, &XParameterRow::Byte);
    return rows;
}

// A controller number, or the name of the patch field whose row carries one.
std::optional<int> ControllerOf(const QString& text) {
    bool isNumber = false;
    const int number = text.toInt(&isNumber);
    // A text that reads as a number is settled here: 200 is refused at once and not looked up as a
    // field name.
    if (isNumber)
        return number >= 0 && number <= 127 ? std::optional(number) : std::nullopt;
    for (const XParameterRow& row : ParameterTable()) {
        if (row.Byte >= 0 && row.ControllerNumber != 0 &&
            text.compare(QLatin1String(row.Field), Qt::CaseInsensitive) == 0)
            return row.ControllerNumber;
    }
    return std::nullopt;
}

std::optional<int> DataByteOf(const QString& text) {
    bool isNumber = false;
    const int number = text.toInt(&isNumber);
    return isNumber && number >= 0 && number <= 127 ? std::optional(number) : std::nullopt;
}

} // namespace

XEmulator::XEmulator(XEmulatorSettings settings) : Settings(std::move(settings)) {
    // Read from the member, because the parameter has been moved from by now; this-> makes the
    // choice plain.
    Memories.DeviceID = this->Settings.DeviceID;
    Edit = Memories.Patches[0];
}

XReadReport XEmulator::LoadBank(const QString& path) {
    // Read aside first: a System Exclusive file that stops halfway must not leave half a bank.
    XSynthesizer loaded;
    const XImportResult result = ReadBank(loaded, path, 0);
    // Thrown before the lock is taken and anything is assigned, so a failed load leaves the
    // memories and the edit buffer as they were.
    if (result.Stopped)
        throw std::runtime_error(
            QStringLiteral("%1 in \"%2\"").arg(result.ErrorText, path).toStdString());
    std::lock_guard lock(StateMutex);
    // Just the patches are taken over, so the device number set in the constructor stays. The edit
    // buffer restarts from the first memory, and unsaved edits are lost.
    Memories.Patches = loaded.Patches;
    Edit = Memories.Patches[0];
    return result.Report;
}

void XEmulator::SaveBank(const QString& path) {
    // Held for the whole write, so a message arriving meanwhile cannot change the bank halfway
    // through the file.
    std::lock_guard lock(StateMutex);
    WriteBank(Memories, path);
}

// Returns a copy made under the lock, which the caller can keep while messages go on changing the
// bank. An index out of range throws.
XPatch XEmulator::Memory(int index) const {
    std::lock_guard lock(StateMutex);
    return Memories.Patches.at(index);
}

XPatch XEmulator::EditBuffer() const {
    std::lock_guard lock(StateMutex);
    return Edit;
}

void XEmulator::Receive(std::span<const std::uint8_t> message) {
    if (message.empty())
        return;
    XOutcome outcome;
    {
        std::lock_guard lock(StateMutex);
        // Echo comes before any decoding: the bytes go back as they came and no patch changes.
        if (Settings.Echo)
            outcome = {.Sent = {XMessage(message.begin(), message.end())},
                       .Lines = {HexBytes(message) + QStringLiteral(" echoed")}};
        else
            outcome = message[0] == 0xF0 ? ApplySysEx(message) : ApplyShort(message);
    }
    // Called after the lock's scope has ended, so a reply delay or a slow handler does not hold up
    // others that need the state.
    Deliver(outcome);
}

void XEmulator::PanelCommand(const QString& line) {
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return;
    XOutcome outcome;
    {
        std::lock_guard lock(StateMutex);
        outcome = Run(words);
    }
    Deliver(outcome);
}

XEmulator::XOutcome XEmulator::ApplyShort(std::span<const std::uint8_t> message) {
    const std::uint8_t status = message[0];
    // A message cut short reads its missing data bytes as 0 instead of reading past the end.
    const int data1 = message.size() > 1 ? message[1] : 0;
    const int data2 = message.size() > 2 ? message[2] : 0;
    // Drops messages that do not start with a status byte, and system messages, which carry no
    // channel for the next test.
    if (status < 0x80 || status >= 0xF0)
        return {.Lines = {HexBytes(message) + QStringLiteral(" ignored")}};
    // Channels count from 0 here and from 1 in the trace: with Channel 0, a message starting B2h
    // is reported as "on channel 3 ignored".
    if ((status & 0x0F) != Settings.Channel)
        return {.Lines = {QStringLiteral("%1 on channel %2 ignored")
                              .arg(HexBytes(message))
                              .arg((status & 0x0F) + 1)}};
    if ((status & 0xF0) == ControlChange)
        return {.Lines = {QStringLiteral("CC ") + ApplyControl(data1, data2)}};
    if ((status & 0xF0) != ProgramChange)
        return {.Lines = {HexBytes(message) + QStringLiteral(" ignored")}};
    if (data1 >= PatchCount)
        return {.Lines = {QStringLiteral("program %1 ignored").arg(data1)}};
    LoadProgram(data1);
    return {.Lines = {QStringLiteral("program %1 loaded into Edit Buffer").arg(SlotName(data1))}};
}

XEmulator::XOutcome XEmulator::ApplySysEx(std::span<const std::uint8_t> message) {
    // Guarantees at least five bytes, which the type test below and ForThisDevice depend on.
    if (message.size() <= TypeOffset || message[1] != 0x3E || message[2] != 0x19)
        return {.Lines = {QStringLiteral("foreign System Exclusive of %1 bytes ignored")
                              .arg(message.size())}};
    if (message[TypeOffset] == RequestType)
        return ApplyRequest(message);
    if (message[TypeOffset] == DumpType)
        return ApplyDump(message);
    return {.Lines = {QStringLiteral("System Exclusive of type %1 ignored")
                          .arg(HexBytes(message.subspan(TypeOffset, 1)))}};
}

// Compares the low byte of DeviceID alone, since the message has one byte for it. The message must
// reach past DeviceOffset; ApplySysEx has checked that.
bool XEmulator::ForThisDevice(std::span<const std::uint8_t> message) const {
    return Settings.AnyDevice || message[DeviceOffset] == (Settings.DeviceID & 0xFF);
}

XEmulator::XOutcome XEmulator::ApplyRequest(std::span<const std::uint8_t> message) {
    // The exact size is checked first, so the fixed offsets read below are within the message.
    if (message.size() != RequestSize || message[RequestSize - 1] != 0xF7)
        return {.Lines = {QStringLiteral("request of %1 bytes ignored").arg(message.size())}};
    if (!ForThisDevice(message))
        return {
            .Lines = {QStringLiteral("request for device %1 ignored").arg(message[DeviceOffset])}};
    const int number = message[DumpNumberOffset];
    if (!IsTarget(number))
        return {.Lines = {QStringLiteral("request for patch %1 ignored").arg(number)}};
    // The fault settings apply to requests that would otherwise be answered; Silent wins over
    // ForeignOnly when both are set.
    if (Settings.Silent)
        return {.Lines = {QStringLiteral("request for %1 not answered (silent)")
                              .arg(PatchTargetName(number))}};
    if (Settings.ForeignOnly)
        return {.Sent = {ForeignMessage},
                .Lines = {QStringLiteral("request for %1 answered with a foreign message only")
                              .arg(PatchTargetName(number))}};
    return Reply(number);
}

XEmulator::XOutcome XEmulator::Reply(int number) {
    // The delay is merely noted here. Deliver does the waiting, once StateMutex is free.
    XOutcome outcome{.Delay = Settings.ReplyDelay};
    QString line = QStringLiteral("request for %1 answered").arg(PatchTargetName(number));
    if (Settings.ReplyDelay > 0)
        line += QStringLiteral(" after %1 ms").arg(Settings.ReplyDelay);
    if (Settings.Foreign) {
        outcome.Sent.push_back(ForeignMessage);
        line += QStringLiteral(", after a foreign message");
    }
    XMessage dump = BuildDump(PatchOf(number), number, Settings.DeviceID);
    if (Settings.BadChecksum.contains(number)) {
        // One more than the right checksum is wrong for sure, and the mask keeps it a valid data
        // byte: 7Fh becomes 00h.
        dump[ChecksumOffset] = (dump[ChecksumOffset] + 1) & 0x7F;
        line += QStringLiteral(", with a bad checksum");
    }
    // Must follow the checksum step, because after the cut ChecksumOffset lies beyond the end of
    // the message. With both faults set, the altered checksum is cut away as well.
    if (Settings.Truncate.contains(number)) {
        dump.resize(TruncatedLength);
        dump.push_back(0xF7);
        line += QStringLiteral(", cut short");
    }
    outcome.Sent.push_back(std::move(dump));
    outcome.Lines << line;
    return outcome;
}

XEmulator::XOutcome XEmulator::ApplyDump(std::span<const std::uint8_t> message) {
    if (!ForThisDevice(message))
        return {.Lines = {QStringLiteral("dump for device %1 ignored").arg(message[DeviceOffset])}};
    // ApplySysEx vouches for the type byte but not for the dump number behind it.
    if (message.size() <= DumpNumberOffset)
        return {.Lines = {QStringLiteral("dump of %1 bytes ignored").arg(message.size())}};
    const int number = message[DumpNumberOffset];
    if (!IsTarget(number))
        return {.Lines = {QStringLiteral("dump for patch %1 ignored").arg(number)}};
    // Gets the target patch itself, not a copy, and there is no separate store step afterwards: on
    // Valid the dump is already in that memory or in the edit buffer.
    const XDumpResult result = ValidateDump(message, PatchOf(number), -1);
    if (result == XDumpResult::Valid)
        return {.Lines = {QStringLiteral("dump stored in %1").arg(PatchTargetName(number))}};
    const QString text =
        result == XDumpResult::BadChecksum ? InvalidChecksumText(number) : InvalidPatchText(number);
    return {.Lines = {text + QStringLiteral(", dump ignored")}};
}

// Changes the edit buffer and never a memory. Several rows may share one controller, so the loop
// does not stop at the first match; each matching row is stored and named in the returned text.
QString XEmulator::ApplyControl(int number, int value) {
    QStringList changes;
    for (const XParameterRow& row : ParameterTable()) {
        if (row.Byte < 0 || row.ControllerNumber != number)
            continue;
        Edit.Data.at(row.Byte) = StoredValue(row, value);
        changes << DescribeValue(row, value);
    }
    if (changes.isEmpty())
        return QStringLiteral("%1 %2 (no parameter)").arg(number).arg(value);
    return QStringLiteral("%1 %2").arg(number).arg(changes.join(QStringLiteral(", ")));
}

void XEmulator::LoadProgram(int index) {
    // A copy, so controls turned later leave the memory untouched.
    Edit = Memories.Patches[index];
}

// Returns a reference into the shared state: writes through it take effect at once, and it must
// not be used after StateMutex is released.
XPatch& XEmulator::PatchOf(int number) {
    return number == EditBufferNumber ? Edit : Memories.Patches.at(number);
}

XEmulator::XOutcome XEmulator::Run(const QStringList& words) {
    using XCommand = XOutcome (XEmulator::*)(const QStringList&);
    static const std::map<QString, XCommand> commands{
        {"cc", &XEmulator::Control},
        {"program", &XEmulator::Program},
        {"dump", &XEmulator::Dump},
        {"show", &XEmulator::Show},
    };
    // Case is ignored for the command word alone; the handlers get all words as typed. Their
    // counts include the command itself, so "cc 7 100" is three words.
    const QString name = words[0].toLower();
    if (name == QLatin1String("help")) {
        XOutcome outcome;
        for (const char* line : PanelHelp)
            outcome.Lines << QString::fromLatin1(line);
        return outcome;
    }
    const auto command = commands.find(name);
    if (command == commands.end())
        return {.Lines = {QStringLiteral("unknown command '%1' (type help)").arg(words[0])}};
    return (this->*command->second)(words);
}

XEmulator::XOutcome XEmulator::Control(const QStringList& words) {
    // A wrong number of words leaves both values empty, so it ends in the same usage line as a bad
    // name or value.
    const std::optional<int> number = words.size() == 3 ? ControllerOf(words[1]) : std::nullopt;
    const std::optional<int> value = words.size() == 3 ? DataByteOf(words[2]) : std::nullopt;
    if (!number || !value)
        return {.Lines = {QStringLiteral("cc takes a controller number or a name such as "
                                         "Registration, and a value from 0 to 127")}};
    const XMessage message{static_cast<std::uint8_t>(ControlChange | Settings.Channel),
                           static_cast<std::uint8_t>(number.value()),
                           static_cast<std::uint8_t>(value.value())};
    // A control turned on the panel acts like a received one: it changes the edit buffer as well
    // as going out. The channel sits in the low half of the status byte, so channel 2 gives B2h.
    return {.Sent = {message},
            .Lines = {QStringLiteral("sent CC ") + ApplyControl(message[1], message[2])}};
}

XEmulator::XOutcome XEmulator::Program(const QStringList& words) {
    std::optional<int> number;
    if (words.size() == 2) {
        number = ParsePatchTarget(words[1]);
        // The edit buffer is no program, so its name is tried as a number like any other text that
        // is no slot, and ends in the usage line below.
        if (!number || *number == EditBufferNumber)
            number = DataByteOf(words[1]);
    }
    if (!number)
        return {.Lines = {QStringLiteral("program takes a slot from A1 to C4, or a number from 0 "
                                         "to 127")}};
    const auto status = static_cast<std::uint8_t>(ProgramChange | Settings.Channel);
    XOutcome outcome{.Sent = {{status, static_cast<std::uint8_t>(*number)}}};
    // Numbers beyond the last memory are still sent, as the receiver may have more programs, but
    // nothing is loaded here.
    if (*number >= PatchCount) {
        outcome.Lines << QStringLiteral("sent program %1").arg(*number);
        return outcome;
    }
    LoadProgram(*number);
    outcome.Lines
        << QStringLiteral("sent program %1, loaded into Edit Buffer").arg(SlotName(*number));
    return outcome;
}

XEmulator::XOutcome XEmulator::Dump(const QStringList& words) {
    const std::optional<int> number = words.size() == 2 ? ParsePatchTarget(words[1]) : std::nullopt;
    if (!number)
        return {.Lines = {QStringLiteral("dump takes a slot from A1 to C4, or edit")}};
    // Built directly and not through Reply, so Silent, the delay and the checksum and truncation
    // faults do not touch dumps sent from the panel.
    return {.Sent = {BuildDump(PatchOf(*number), *number, Settings.DeviceID)},
            .Lines = {QStringLiteral("sent dump of %1").arg(PatchTargetName(*number))}};
}

XEmulator::XOutcome XEmulator::Show(const QStringList& words) {
    // Without a slot the edit buffer is shown; more than one argument leaves this empty and gives
    // the usage line.
    const std::optional<int> number =
        words.size() == 1 ? std::optional(EditBufferNumber)
                          : (words.size() == 2 ? ParsePatchTarget(words[1]) : std::nullopt);
    if (!number)
        return {.Lines = {QStringLiteral("show takes a slot from A1 to C4, or edit")}};
    const XPatch& patch = PatchOf(*number);
    QStringList values;
    for (const XParameterRow* row : PatchRowsByByte())
        values
            << QStringLiteral("%1 %2").arg(QLatin1String(row->Field)).arg(patch.Data.at(row->Byte));
    return {.Lines = {QStringLiteral("%1: %2").arg(PatchTargetName(*number),
                                                   values.join(QStringLiteral(", ")))}};
}

void XEmulator::Deliver(const XOutcome& outcome) {
    // Waits before taking EventMutex, so other outcomes can be delivered during the delay. The
    // thread that called Receive is blocked for that time.
    if (outcome.Delay > 0)
        CurrentClock().Sleep(outcome.Delay);
    // Keeps the messages and lines of one outcome together when several threads deliver.
    // StateMutex is not held here, so a handler may call Memory or EditBuffer.
    std::lock_guard lock(EventMutex);
    for (const XMessage& message : outcome.Sent) {
        if (OnSend)
            OnSend(message);
    }
    for (const QString& line : outcome.Lines) {
        if (OnTrace)
            OnTrace(line);
    }
}
