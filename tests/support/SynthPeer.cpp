/*
 * Plays a synthesizer for tests, over an in-process service or a pair of JACK clients. Incoming
 * bytes go through Take, which records them and feeds the emulator; what that sends comes back
 * through Answer, which can spoil the dump a request asked for, and leaves by Deliver. Take holds
 * TakeMutex while the emulator works and locks RecordMutex inside it, so taking the two in the
 * reverse order could deadlock.
 */
#include "SynthPeer.h"

#include "support/JackPeerClient.h"
#include "model/SoundDump.h"
#include "support/InProcessMidiService.h"

namespace {

constexpr std::uint8_t RequestType = 0x00;
constexpr std::uint8_t DumpType = 0x10;
constexpr int TypeOffset = 4;
// The checksum sits just before the closing F7h.
constexpr int ChecksumOffset = DumpSize - 2;

bool IsSound(std::span<const std::uint8_t> message, std::uint8_t type) {
    return message.size() > DumpNumberOffset && message[0] == 0xF0 && message[1] == 0x3E &&
           message[2] == 0x19 && message[TypeOffset] == type;
}

bool IsRequest(std::span<const std::uint8_t> message) {
    return message.size() == RequestSize && IsSound(message, RequestType);
}

} // namespace

SynthPeer::SynthPeer(InProcessMidiService& service, int toEditor, int fromEditor, Options options)
    : Settings(std::move(options)), Service(&service), ToEditor(toEditor), FromEditor(fromEditor),
      Synth(Settings.Settings) {
    Synth.OnSend = [this](std::span<const std::uint8_t> reply) { Answer(reply); };
}

SynthPeer::SynthPeer(const std::string& clientName, Options options)
    : Client(clientName), Settings(std::move(options)), Synth(Settings.Settings) {
    // Set before the input opens, since a message may arrive as soon as the input exists.
    Synth.OnSend = [this](std::span<const std::uint8_t> reply) { Answer(reply); };
    // The input first: a test that sees the output listed finds the input listed too.
    In = std::make_unique<JackPeerClient>(
        clientName + " In", "in",
        [this](std::span<const std::uint8_t> bytes) { Take(Message(bytes.begin(), bytes.end())); });
    // The input's thread may already be in Deliver, which reads Out under this lock and returns
    // false while it is empty.
    std::lock_guard lock(OutMutex);
    Out = std::make_unique<JackPeerClient>(clientName, "out");
}

SynthPeer::~SynthPeer() {
    Vanish();
}

XPatch SynthPeer::Memory(int number) const {
    return number == EditBufferNumber ? Synth.EditBuffer() : Synth.Memory(number);
}

void SynthPeer::SetMemory(int number, const XPatch& patch) {
    std::lock_guard lock(TakeMutex);
    Synth.Receive(BuildDump(patch, number, Settings.Settings.DeviceID));
}

void SynthPeer::SetReply(int number, TReply reply) {
    std::lock_guard lock(TakeMutex);
    // The choice stays in force for later requests of this number until it is replaced.
    Replies[number] = reply;
}

SynthPeer::Message SynthPeer::Dump(int number) const {
    return BuildDump(Memory(number), number, Settings.Settings.DeviceID);
}

std::vector<SynthPeer::Message> SynthPeer::Received() const {
    std::lock_guard lock(RecordMutex);
    return Messages;
}

bool SynthPeer::WaitFor(const std::function<bool(const std::vector<Message>&)>& done,
                        std::chrono::milliseconds timeout) const {
    std::unique_lock lock(RecordMutex);
    // The predicate runs with RecordMutex held, so it must judge the list it is given and not call
    // Received.
    return Changed.wait_for(lock, timeout, [&] { return done(Messages); });
}

bool SynthPeer::WaitForMessages(std::size_t count, std::chrono::milliseconds timeout) const {
    return WaitFor([count](const std::vector<Message>& all) { return all.size() >= count; },
                   timeout);
}

int SynthPeer::Program() const {
    std::lock_guard lock(RecordMutex);
    return LastProgram;
}

int SynthPeer::Unanswered() const {
    std::lock_guard lock(RecordMutex);
    return FirstUnanswered;
}

void SynthPeer::Send(const Message& bytes) {
    Deliver(bytes);
}

bool SynthPeer::TrySend(const Message& bytes) {
    return Deliver(bytes);
}

void SynthPeer::Serve() {
    if (!Service)
        return;
    const auto sent = Service->Sent(FromEditor);
    // Seen keeps its place between calls, so a message is taken once; one sent after the copy
    // above waits for the next call.
    for (; Seen < sent.size(); ++Seen)
        Take(sent[Seen]);
    Service->WaitUntilDelivered();
}

void SynthPeer::Vanish() {
    // Closed before OutMutex is taken, because the input's callback locks that mutex in Deliver.
    In.reset();
    std::lock_guard lock(OutMutex);
    Out.reset();
}

// A request is answered from the calling thread, as a synthesizer answers at once: the input's
// thread on JACK, the test's own in Serve.
void SynthPeer::Take(const Message& incoming) {
    if (Settings.Echo)
        Deliver(incoming);
    {
        std::lock_guard lock(RecordMutex);
        Messages.push_back(incoming);
        // A program change on any channel: C5h 07h sets LastProgram to 7.
        if (incoming.size() == 2 && (incoming[0] & 0xF0) == 0xC0)
            LastProgram = incoming[1];
    }
    Changed.notify_all();
    if (Settings.Echo)
        return;
    std::lock_guard lock(TakeMutex);
    Asked = IsRequest(incoming) ? incoming[DumpNumberOffset] : -1;
    AnswerSent = false;
    Synth.Receive(incoming);
    // A silenced reply, or an emulator that sends no matching dump, ends here; the first such
    // number is kept.
    if (Asked >= 0 && !AnswerSent) {
        std::lock_guard record(RecordMutex);
        if (FirstUnanswered < 0)
            FirstUnanswered = Asked;
    }
    Asked = -1;
}

// What the emulator sends, with TakeMutex held; the dump that answers the request being taken
// meets the reply chosen for its number on the way out.
void SynthPeer::Answer(std::span<const std::uint8_t> reply) {
    const auto chosen = Replies.find(Asked);
    const bool answersRequest = Asked >= 0 && IsSound(reply, DumpType) &&
                                reply.size() == DumpSize && reply[DumpNumberOffset] == Asked;
    if (!answersRequest || chosen == Replies.end()) {
        AnswerSent = AnswerSent || answersRequest;
        Deliver(reply);
        return;
    }
    Message bytes(reply.begin(), reply.end());
    switch (chosen->second) {
    case TReply::Silent:
        // AnswerSent stays false, so Take notes the request as unanswered.
        return;
    case TReply::Dump:
        break;
    case TReply::BadChecksum:
        // Flipping the lowest bit spoils the sum yet keeps a data byte under 80h: 7Fh becomes 7Eh.
        bytes[ChecksumOffset] ^= 0x01;
        break;
    case TReply::Partial:
        bytes.resize(bytes.size() / 2);
        break;
    case TReply::Foreign:
        // A complete message that IsSound refuses, its second byte being 43h and not 3Eh.
        bytes = {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};
        break;
    case TReply::OtherNumber: {
        XPatch patch;
        ValidateDump(reply, patch, -1);
        // The same patch under the next number: a request for 5 gets 6, and the last number wraps
        // to 0.
        bytes = BuildDump(patch, (Asked + 1) % PatchCount, Settings.Settings.DeviceID);
        break;
    }
    }
    // A spoiled dump counts as an answer too, so Unanswered does not report it.
    AnswerSent = true;
    Deliver(bytes);
}

bool SynthPeer::Deliver(std::span<const std::uint8_t> bytes) {
    if (Service) {
        Service->Inject(ToEditor, Message(bytes.begin(), bytes.end()));
        return true;
    }
    std::lock_guard lock(OutMutex);
    // The lock keeps Vanish from destroying Out in the middle of a send; afterwards the result is
    // false.
    return Out && Out->Send(bytes);
}
