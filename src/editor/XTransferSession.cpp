/*
 * Runs one exchange of dumps with the synthesizer at the pace it needs, and turns what comes back
 * into a patch or into a text for the error box. To receive, a caller uses Request, PollReply and
 * TakeReply in that order: the first empties Reply, the second fills it, and the last validates
 * it. The waits all go through Pause, which processes window events, so a cancel, a quit or a lost
 * port can turn up in the middle of them. CancelRequested and QuitWatch carry the first two out of
 * the event handling to the loops that look at them.
 */
#include "editor/XTransferSession.h"

#include "editor/SysExCollector.h"
#include "editor/XConnectionCheck.h"
#include "editor/XEditorMidi.h"
#include "model/SoundDump.h"
#include "model/XSynthesizer.h"
#include "msgbox/TMsgBox.h"
#include "util/Clock.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <utility>

namespace {

// The manufacturer byte of the synthesizer's own messages.
constexpr std::uint8_t OurMaker = 0x3E;

std::span<const std::uint8_t> Bytes(const QByteArray& data) {
    return {reinterpret_cast<const std::uint8_t*>(data.constData()), std::size_t(data.size())};
}

// A number that is neither the edit buffer's nor a slot's can still arrive in a reply, so it is
// shown as a plain number instead of being looked up as a slot.
QString TargetName(int number) {
    if (number == EditBufferNumber)
        return QStringLiteral("the Edit Buffer");
    return number < PatchCount ? SlotName(number) : QStringLiteral("patch %1").arg(number);
}

} // namespace

XPortState PortStateOf(XEditorMidi& midi, XDeviceSetting port) {
    return {midi.ChosenName(port), midi.IsOpen(port)};
}

XTransferSession::TRunningScope::TRunningScope(TRunningHandler handler)
    : Handler(std::move(handler)) {
    Handler(true);
}

// This runs too when a later member fails to construct, ShowProgress throwing for example, so the
// window's actions do not stay shut after a failed start.
XTransferSession::TRunningScope::~TRunningScope() {
    Handler(false);
}

// Members are built in declaration order, so CancelRequested is already initialised when
// ShowProgress receives the callback, and a cancel during the box's first showing is kept.
XTransferSession::XTransferSession(const XSynthesizer& synthesizer, XEditorMidi& midi,
                                   const QString& progressText, TRunningHandler onRunning)
    : Running(std::move(onRunning)), Synthesizer(synthesizer), Midi(midi),
      Progress(ShowProgress(progressText, [this] { CancelRequested = true; })) {}

// Defined here because the unique_ptr needs the complete TMsgBox to delete it, and the header only
// declares that class.
XTransferSession::~XTransferSession() = default;

bool XTransferSession::DevicesChosen(const XSynthesizer& synthesizer) {
    return synthesizer.Input != 0 && synthesizer.Output != 0;
}

QString XTransferSession::PortsText(XEditorMidi& midi) {
    const XPortState input = PortStateOf(midi, XDeviceSetting::Input);
    const XPortState output = PortStateOf(midi, XDeviceSetting::Output);
    if (input.Open && output.Open)
        return {};
    return NoPortsVerdict(input, output).Text;
}

bool XTransferSession::PortsOpen() const {
    return Midi.IsOpen(XDeviceSetting::Input) && Midi.IsOpen(XDeviceSetting::Output);
}

// Slots may run inside processEvents, so the cancel flag and the state of the ports can differ
// after this call; a loop around it has to look at them again.
void XTransferSession::Pause(int milliseconds) {
    CurrentClock().Sleep(milliseconds);
    QCoreApplication::processEvents();
}

void XTransferSession::Wait() {
    if (!CancelRequested)
        Pause(Synthesizer.SysExDelay);
}

void XTransferSession::ProgramChange(int slot) {
    Midi.SendProgramChange(slot);
}

// The dump is handed over even after a cancel; just the wait for the cable is dropped.
void XTransferSession::SendDump(const XPatch& patch, int number) {
    Midi.SendDump(patch, number);
    if (!CancelRequested)
        Pause(DumpWireMilliseconds);
}

// Cleared before sending, or the 0xF7 at the end of the previous reply would make ReplyWhole true
// at the first look.
void XTransferSession::Request(int number) {
    Reply.clear();
    Midi.SendRequest(number);
}

// This says that a message has ended, not that it is a good dump, which TakeReply finds out. The
// cast matters where char is signed: 0xF7 would read as -9 and not match.
bool XTransferSession::ReplyWhole() const {
    return !Reply.isEmpty() && std::uint8_t(Reply.back()) == 0xF7;
}

// A quit asked for during the wait before the request counts as well: a synthesizer that
// answers at once would otherwise never let the poll wait, and the transfer would run on
// behind a closed window. With a SysExDelay of 0 the reply still gets MaxPolls looks.
bool XTransferSession::PollReply() {
    if (QuitWatch.QuitRequested())
        return false;
    Clock& clock = CurrentClock();
    const std::int64_t start = clock.TickCount();
    // With a SysExDelay of 100 the patience is 10 * 100 = 1000 ms. With 0 it is used up at once,
    // and the count of looks below keeps the loop going for ten pauses of 1 ms.
    const std::int64_t patience = std::int64_t(MaxPolls) * Synthesizer.SysExDelay;
    for (int look = 0;; ++look) {
        // Once Reply holds Capacity bytes, the loop adds no more, so a long stream of foreign data
        // cannot grow it until the patience ends.
        if (Reply.size() < qsizetype(SysExCollector::Capacity))
            Reply += Midi.TakeSysEx();
        // True means that the wait is over, not that a reply came: a cancel, a lost port and the
        // timeout below answer the same. The caller tells them apart through Cancelled and
        // TakeReply.
        if (ReplyWhole() || CancelRequested || !PortsOpen())
            return true;
        if (look >= MaxPolls && clock.TickCount() - start >= patience)
            return true;
        Pause(PollMilliseconds);
        if (QuitWatch.QuitRequested())
            return false;
    }
}

QString XTransferSession::ExplainReply(XDumpResult result, int number) const {
    const QString target = TargetName(number);
    // Another maker's message is told as such, whatever its length.
    if (Reply.size() > 1 && std::uint8_t(Reply[1]) != OurMaker)
        result = XDumpResult::WrongHeader;
    switch (result) {
    case XDumpResult::Valid:
        break;
    case XDumpResult::WrongLength:
        if (Reply.isEmpty())
            return QStringLiteral("No answer for %1: the synthesizer did not answer. ")
                       .arg(target) +
                   NoAnswerAdvice(Synthesizer.DeviceID);
        return QStringLiteral("The reply for %1 was cut short or too long (%2 bytes instead of "
                              "%3).")
            .arg(target)
            .arg(Reply.size())
            .arg(DumpSize);
    case XDumpResult::WrongHeader:
        return QStringLiteral("Instead of the reply for %1 came %2.")
            .arg(target, ForeignMessageText(std::uint8_t(Reply.size() > 1 ? Reply[1] : 0)));
    case XDumpResult::WrongType:
        return QStringLiteral("The synthesizer sent another kind of message instead of the "
                              "sound of %1.")
            .arg(target);
    case XDumpResult::WrongNumber:
        return QStringLiteral("The synthesizer sent the sound of %1 instead of %2.")
            .arg(TargetName(std::uint8_t(Reply[DumpNumberOffset])), target);
    case XDumpResult::BadChecksum:
        return QStringLiteral("The reply for %1 arrived damaged: a cable or an overloaded MIDI "
                              "interface changed its bytes.")
            .arg(target);
    }
    return {};
}

// A port that went during the wait is said by name rather than as a missing reply.
QString XTransferSession::TakeReply(XPatch& patch, int number) {
    if (const QString missing = PortsText(Midi); !missing.isEmpty())
        return missing;
    // Adds what came in after the poll's last look, so the validation sees those bytes as well.
    Reply += Midi.TakeSysEx();
    const XDumpResult result = ValidateDump(Bytes(Reply), patch, number);
    if (result == XDumpResult::Valid)
        return {};
    const QString fixed =
        result == XDumpResult::BadChecksum ? InvalidChecksumText(number) : InvalidPatchText(number);
    return fixed + QLatin1Char('\n') + ExplainReply(result, number);
}

// After End there is no box, and the answer is then false.
bool XTransferSession::CancelHeld() const {
    const auto* cancel =
        Progress ? Progress->findChild<QAbstractButton*>(QStringLiteral("CancelButton")) : nullptr;
    return cancel && cancel->isDown();
}

// The release of the button is delivered by the events that Pause processes. True means that no
// quit was asked for, so Cancelled has to be read afterwards.
bool XTransferSession::SettleCancel() {
    while (CancelHeld() && !CancelRequested) {
        Pause(PollMilliseconds);
        if (QuitWatch.QuitRequested())
            return false;
    }
    return true;
}

void XTransferSession::End() {
    Progress.reset();
}

bool XTransferSession::ShowStep(const QString& text) {
    if (Progress && !CancelRequested)
        Progress->SetText(text);
    return !CancelRequested;
}
