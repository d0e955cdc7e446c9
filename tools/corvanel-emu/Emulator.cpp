#include "Emulator.h"

#include "PatchTarget.h"
#include "editor/model/BankFormat.h"
#include "editor/model/ParameterTable.h"
#include "editor/model/SoundDump.h"
#include "util/Clock.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace {

constexpr std::uint8_t ControlChange = 0xB0;
constexpr std::uint8_t ProgramChange = 0xC0;
constexpr std::uint8_t RequestType = 0x00;
constexpr std::uint8_t DumpType = 0x10;
constexpr int DeviceOffset = 3;
constexpr int TypeOffset = 4;
// The checksum sits just before the closing F7h.
constexpr int ChecksumOffset = DumpSize - 2;
// A reply cut off after its first half, still closed with F7h so that it travels as one
// message on every MIDI API and reaches the receiver as a dump that is too short.
constexpr int TruncatedLength = DumpSize / 2;
// 7Dh is the manufacturer number kept for non-commercial use, so no real device owns it.
const XMessage ForeignMessage{0xF0, 0x7D, 0x01, 0x02, 0x03, 0xF7};

const char* PanelHelp[] = {
    "cc CONTROL VALUE   turn a control: CONTROL is a controller number or a name such as "
    "Registration, VALUE 0 to 127",
    "program SLOT       change the program: SLOT is A1 to C4, or a program number 0 to 127",
    "dump SLOT          send the dump of SLOT (A1 to C4, or edit) unasked",
    "show [SLOT]        print the bytes of SLOT, the edit buffer without one",
    "help               print these commands",
};

QString HexBytes(std::span<const std::uint8_t> Bytes) {
    QStringList Words;
    for (std::uint8_t Byte : Bytes)
        Words << QStringLiteral("%1").arg(Byte, 2, 16, QLatin1Char('0')).toUpper();
    return Words.join(QLatin1Char(' '));
}

bool IsTarget(int Number) {
    return (Number >= 0 && Number < PatchCount) || Number == EditBufferNumber;
}

QString ListEntry(const XParameterRow& Row, int Value) {
    const QStringList Entries = QString::fromLatin1(Row.Items).split(QLatin1Char('\r'));
    return Value < Entries.size() ? Entries[Value] : QString();
}

QString DescribeValue(const XParameterRow& Row, int Value) {
    const QString Text = QStringLiteral("%1 %2").arg(QLatin1String(Row.Label)).arg(Value);
    if (Row.Kind == XRowKind::Switch)
        return Text + (Value != 0 ? QStringLiteral(" (on)") : QStringLiteral(" (off)"));
    if (Row.Kind == XRowKind::List && !ListEntry(Row, Value).isEmpty())
        return Text + QStringLiteral(" (%1)").arg(ListEntry(Row, Value));
    return Text;
}

std::uint8_t StoredValue(const XParameterRow& Row, int Value) {
    if (Row.Kind == XRowKind::Switch)
        return static_cast<std::uint8_t>(Value != 0 ? Row.Max : Row.Min);
    return static_cast<std::uint8_t>(Value);
}

std::vector<const XParameterRow*> PatchRowsByByte() {
    std::vector<const XParameterRow*> Rows;
    for (const XParameterRow& Row : ParameterTable()) {
        if (Row.Byte >= 0)
            Rows.push_back(&Row);
    }
    std::ranges::sort(Rows, {}, &XParameterRow::Byte);
    return Rows;
}

// A controller number, or the name of the patch field whose row carries one.
std::optional<int> ControllerOf(const QString& Text) {
    bool IsNumber = false;
    const int Number = Text.toInt(&IsNumber);
    if (IsNumber)
        return Number >= 0 && Number <= 127 ? std::optional(Number) : std::nullopt;
    for (const XParameterRow& Row : ParameterTable()) {
        if (Row.Byte >= 0 && Row.ControllerNumber != 0 &&
            Text.compare(QLatin1String(Row.Field), Qt::CaseInsensitive) == 0)
            return Row.ControllerNumber;
    }
    return std::nullopt;
}

std::optional<int> DataByteOf(const QString& Text) {
    bool IsNumber = false;
    const int Number = Text.toInt(&IsNumber);
    return IsNumber && Number >= 0 && Number <= 127 ? std::optional(Number) : std::nullopt;
}

} // namespace

XEmulator::XEmulator(XEmulatorSettings Settings) : Settings(std::move(Settings)) {
    Memories.DeviceID = this->Settings.DeviceID;
    Edit = Memories.Patches[0];
}

void XEmulator::LoadBank(const QString& Path) {
    // Read aside first: a System Exclusive file that stops halfway must not leave half a bank.
    XSynthesizer Loaded;
    const XImportResult Result = ReadBank(Loaded, Path, 0);
    if (Result.Stopped)
        throw std::runtime_error(
            QStringLiteral("%1 in \"%2\"").arg(Result.ErrorText, Path).toStdString());
    std::lock_guard Lock(StateMutex);
    Memories.Patches = Loaded.Patches;
    Edit = Memories.Patches[0];
}

void XEmulator::SaveBank(const QString& Path) {
    std::lock_guard Lock(StateMutex);
    WriteBank(Memories, Path);
}

XPatch XEmulator::Memory(int Index) const {
    std::lock_guard Lock(StateMutex);
    return Memories.Patches.at(Index);
}

XPatch XEmulator::EditBuffer() const {
    std::lock_guard Lock(StateMutex);
    return Edit;
}

void XEmulator::Receive(std::span<const std::uint8_t> Message) {
    if (Message.empty())
        return;
    XOutcome Outcome;
    {
        std::lock_guard Lock(StateMutex);
        Outcome = Message[0] == 0xF0 ? ApplySysEx(Message) : ApplyShort(Message);
    }
    Deliver(Outcome);
}

void XEmulator::PanelCommand(const QString& Line) {
    const QStringList Words = Line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (Words.isEmpty())
        return;
    XOutcome Outcome;
    {
        std::lock_guard Lock(StateMutex);
        Outcome = Run(Words);
    }
    Deliver(Outcome);
}

XEmulator::XOutcome XEmulator::ApplyShort(std::span<const std::uint8_t> Message) {
    const std::uint8_t Status = Message[0];
    const int Data1 = Message.size() > 1 ? Message[1] : 0;
    const int Data2 = Message.size() > 2 ? Message[2] : 0;
    if (Status < 0x80 || Status >= 0xF0)
        return {.Lines = {HexBytes(Message) + QStringLiteral(" ignored")}};
    if ((Status & 0x0F) != Settings.Channel)
        return {.Lines = {QStringLiteral("%1 on channel %2 ignored")
                              .arg(HexBytes(Message))
                              .arg((Status & 0x0F) + 1)}};
    if ((Status & 0xF0) == ControlChange)
        return {.Lines = {QStringLiteral("CC ") + ApplyControl(Data1, Data2)}};
    if ((Status & 0xF0) != ProgramChange)
        return {.Lines = {HexBytes(Message) + QStringLiteral(" ignored")}};
    if (Data1 >= PatchCount)
        return {.Lines = {QStringLiteral("program %1 ignored").arg(Data1)}};
    LoadProgram(Data1);
    return {.Lines = {QStringLiteral("program %1 loaded into Edit Buffer").arg(SlotName(Data1))}};
}

XEmulator::XOutcome XEmulator::ApplySysEx(std::span<const std::uint8_t> Message) {
    if (Message.size() <= TypeOffset || Message[1] != 0x3E || Message[2] != 0x19)
        return {.Lines = {QStringLiteral("foreign System Exclusive of %1 bytes ignored")
                              .arg(Message.size())}};
    if (Message[TypeOffset] == RequestType)
        return ApplyRequest(Message);
    if (Message[TypeOffset] == DumpType)
        return ApplyDump(Message);
    return {.Lines = {QStringLiteral("System Exclusive of type %1 ignored")
                          .arg(HexBytes(Message.subspan(TypeOffset, 1)))}};
}

XEmulator::XOutcome XEmulator::ApplyRequest(std::span<const std::uint8_t> Message) {
    if (Message.size() != RequestSize || Message[RequestSize - 1] != 0xF7)
        return {.Lines = {QStringLiteral("request of %1 bytes ignored").arg(Message.size())}};
    if (Message[DeviceOffset] != (Settings.DeviceID & 0xFF))
        return {
            .Lines = {QStringLiteral("request for device %1 ignored").arg(Message[DeviceOffset])}};
    const int Number = Message[DumpNumberOffset];
    if (!IsTarget(Number))
        return {.Lines = {QStringLiteral("request for patch %1 ignored").arg(Number)}};
    if (Settings.Silent)
        return {.Lines = {QStringLiteral("request for %1 not answered (silent)")
                              .arg(PatchTargetName(Number))}};
    return Reply(Number);
}

XEmulator::XOutcome XEmulator::Reply(int Number) {
    XOutcome Outcome{.Delay = Settings.ReplyDelay};
    QString Line = QStringLiteral("request for %1 answered").arg(PatchTargetName(Number));
    if (Settings.ReplyDelay > 0)
        Line += QStringLiteral(" after %1 ms").arg(Settings.ReplyDelay);
    if (Settings.Foreign) {
        Outcome.Sent.push_back(ForeignMessage);
        Line += QStringLiteral(", after a foreign message");
    }
    XMessage Dump = BuildDump(PatchOf(Number), Number, Settings.DeviceID);
    if (Settings.BadChecksum.contains(Number)) {
        Dump[ChecksumOffset] = (Dump[ChecksumOffset] + 1) & 0x7F;
        Line += QStringLiteral(", with a bad checksum");
    }
    if (Settings.Truncate.contains(Number)) {
        Dump.resize(TruncatedLength);
        Dump.push_back(0xF7);
        Line += QStringLiteral(", cut short");
    }
    Outcome.Sent.push_back(std::move(Dump));
    Outcome.Lines << Line;
    return Outcome;
}

XEmulator::XOutcome XEmulator::ApplyDump(std::span<const std::uint8_t> Message) {
    if (Message[DeviceOffset] != (Settings.DeviceID & 0xFF))
        return {.Lines = {QStringLiteral("dump for device %1 ignored").arg(Message[DeviceOffset])}};
    if (Message.size() <= DumpNumberOffset)
        return {.Lines = {QStringLiteral("dump of %1 bytes ignored").arg(Message.size())}};
    const int Number = Message[DumpNumberOffset];
    if (!IsTarget(Number))
        return {.Lines = {QStringLiteral("dump for patch %1 ignored").arg(Number)}};
    const XDumpResult Result = ValidateDump(Message, PatchOf(Number), -1);
    if (Result == XDumpResult::Valid)
        return {.Lines = {QStringLiteral("dump stored in %1").arg(PatchTargetName(Number))}};
    const QString Text =
        Result == XDumpResult::BadChecksum ? InvalidChecksumText(Number) : InvalidPatchText(Number);
    return {.Lines = {Text + QStringLiteral(", dump ignored")}};
}

QString XEmulator::ApplyControl(int Number, int Value) {
    QStringList Changes;
    for (const XParameterRow& Row : ParameterTable()) {
        if (Row.Byte < 0 || Row.ControllerNumber != Number)
            continue;
        Edit.Bytes()[Row.Byte] = StoredValue(Row, Value);
        Changes << DescribeValue(Row, Value);
    }
    if (Changes.isEmpty())
        return QStringLiteral("%1 %2 (no parameter)").arg(Number).arg(Value);
    return QStringLiteral("%1 %2").arg(Number).arg(Changes.join(QStringLiteral(", ")));
}

void XEmulator::LoadProgram(int Index) {
    Edit = Memories.Patches[Index];
}

XPatch& XEmulator::PatchOf(int Number) {
    return Number == EditBufferNumber ? Edit : Memories.Patches.at(Number);
}

XEmulator::XOutcome XEmulator::Run(const QStringList& Words) {
    using XCommand = XOutcome (XEmulator::*)(const QStringList&);
    static const std::map<QString, XCommand> Commands{
        {"cc", &XEmulator::Control},
        {"program", &XEmulator::Program},
        {"dump", &XEmulator::Dump},
        {"show", &XEmulator::Show},
    };
    const QString Name = Words[0].toLower();
    if (Name == QLatin1String("help")) {
        XOutcome Outcome;
        for (const char* Line : PanelHelp)
            Outcome.Lines << QString::fromLatin1(Line);
        return Outcome;
    }
    const auto Command = Commands.find(Name);
    if (Command == Commands.end())
        return {.Lines = {QStringLiteral("unknown command '%1' (type help)").arg(Words[0])}};
    return (this->*Command->second)(Words);
}

XEmulator::XOutcome XEmulator::Control(const QStringList& Words) {
    const std::optional<int> Number = Words.size() == 3 ? ControllerOf(Words[1]) : std::nullopt;
    const std::optional<int> Value = Words.size() == 3 ? DataByteOf(Words[2]) : std::nullopt;
    if (!Number || !Value)
        return {.Lines = {QStringLiteral("cc takes a controller number or a name such as "
                                         "Registration, and a value from 0 to 127")}};
    const XMessage Message{static_cast<std::uint8_t>(ControlChange | Settings.Channel),
                           static_cast<std::uint8_t>(Number.value()),
                           static_cast<std::uint8_t>(Value.value())};
    return {.Sent = {Message},
            .Lines = {QStringLiteral("sent CC ") + ApplyControl(Message[1], Message[2])}};
}

XEmulator::XOutcome XEmulator::Program(const QStringList& Words) {
    std::optional<int> Number;
    if (Words.size() == 2) {
        Number = ParsePatchTarget(Words[1]);
        if (!Number || *Number == EditBufferNumber)
            Number = DataByteOf(Words[1]);
    }
    if (!Number)
        return {.Lines = {QStringLiteral("program takes a slot from A1 to C4, or a number from 0 "
                                         "to 127")}};
    const auto Status = static_cast<std::uint8_t>(ProgramChange | Settings.Channel);
    XOutcome Outcome{.Sent = {{Status, static_cast<std::uint8_t>(*Number)}}};
    if (*Number >= PatchCount) {
        Outcome.Lines << QStringLiteral("sent program %1").arg(*Number);
        return Outcome;
    }
    LoadProgram(*Number);
    Outcome.Lines
        << QStringLiteral("sent program %1, loaded into Edit Buffer").arg(SlotName(*Number));
    return Outcome;
}

XEmulator::XOutcome XEmulator::Dump(const QStringList& Words) {
    const std::optional<int> Number = Words.size() == 2 ? ParsePatchTarget(Words[1]) : std::nullopt;
    if (!Number)
        return {.Lines = {QStringLiteral("dump takes a slot from A1 to C4, or edit")}};
    return {.Sent = {BuildDump(PatchOf(*Number), *Number, Settings.DeviceID)},
            .Lines = {QStringLiteral("sent dump of %1").arg(PatchTargetName(*Number))}};
}

XEmulator::XOutcome XEmulator::Show(const QStringList& Words) {
    const std::optional<int> Number =
        Words.size() == 1 ? std::optional(EditBufferNumber)
                          : (Words.size() == 2 ? ParsePatchTarget(Words[1]) : std::nullopt);
    if (!Number)
        return {.Lines = {QStringLiteral("show takes a slot from A1 to C4, or edit")}};
    const XPatch& Patch = PatchOf(*Number);
    QStringList Values;
    for (const XParameterRow* Row : PatchRowsByByte())
        Values
            << QStringLiteral("%1 %2").arg(QLatin1String(Row->Field)).arg(Patch.Bytes()[Row->Byte]);
    return {.Lines = {QStringLiteral("%1: %2").arg(PatchTargetName(*Number),
                                                   Values.join(QStringLiteral(", ")))}};
}

void XEmulator::Deliver(const XOutcome& Outcome) {
    if (Outcome.Delay > 0)
        CurrentClock().Sleep(Outcome.Delay);
    std::lock_guard Lock(EventMutex);
    for (const XMessage& Message : Outcome.Sent) {
        if (OnSend)
            OnSend(Message);
    }
    for (const QString& Line : Outcome.Lines) {
        if (OnTrace)
            OnTrace(Line);
    }
}
