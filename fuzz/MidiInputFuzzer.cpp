// The incoming-MIDI path on any bytes off the wire: an input port over the in-process service,
// handing short messages to the editor's queue and System Exclusive bytes to its collector, as
// the editor window does, and the collected bytes then imported into a bank. Every short message
// has a status byte, the queue gives back what went in and in order, System Exclusive arrives in
// pieces of at most one buffer, and no byte appears that was not sent.

#include "FuzzInput.h"
#include "editor/MidiInputQueue.h"
#include "editor/SysExCollector.h"
#include "midi/TMidiInput.h"
#include "model/SysExFile.h"
#include "model/XSynthesizer.h"
#include "support/InProcessMidiService.h"
#include "util/Clock.h"

#include <QCoreApplication>
#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// Lives for the whole run, because opening a port waits for its start-up time.
struct TInputRig {
    std::shared_ptr<InProcessMidiService> Service = std::make_shared<InProcessMidiService>();
    MidiInputQueue Queue;
    SysExCollector Collected;
    std::mutex SeenMutex;
    std::vector<ShortMessage> Shorts; // guarded by SeenMutex
    std::vector<std::size_t> Pieces;  // guarded by SeenMutex
    std::unique_ptr<TMidiInput> Port;
};

TInputRig* Rig = nullptr;

// Whether Part's bytes occur in Whole in the same order, not necessarily next to each other.
bool InOrderWithin(const QByteArray& part, const QByteArray& whole) {
    qsizetype at = 0;
    for (const char byte : part) {
        while (at < whole.size() && whole[at] != byte)
            ++at;
        if (at == whole.size())
            return false;
        ++at;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    new QCoreApplication(*argc, *argv);
    Rig = new TInputRig;
    Rig->Service->SetDevices({"Synth Out"}, {});
    {
        ScopedClock noWait(std::make_shared<ManualClock>());
        Rig->Port = std::make_unique<TMidiInput>(Rig->Service);
        Rig->Port->OnShortMessage = [](std::uint8_t status, std::uint8_t data1,
                                       std::uint8_t data2) {
            const ShortMessage message(status, data1, data2);
            Rig->Queue.Push(message);
            std::lock_guard lock(Rig->SeenMutex);
            Rig->Shorts.push_back(message);
        };
        Rig->Port->OnSysEx = [](TMemoryStream& stream) {
            Rig->Collected.Append(stream.Bytes());
            std::lock_guard lock(Rig->SeenMutex);
            Rig->Pieces.push_back(stream.Size());
        };
        Rig->Port->Open(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFuzzInput input(data, size);
    // 0 sends everything as one arrival; otherwise the bytes come in arrivals of this length.
    const std::size_t piece = input.Byte() % 16 * 256;
    const QByteArray wire = input.Rest();
    for (qsizetype at = 0; at < wire.size();) {
        const qsizetype length = piece == 0 ? wire.size() : static_cast<qsizetype>(piece);
        const QByteArray arrival = wire.mid(at, length);
        Rig->Service->Inject(0, {arrival.begin(), arrival.end()});
        at += arrival.size();
    }
    Rig->Service->WaitUntilDelivered();

    std::vector<ShortMessage> shorts;
    std::vector<std::size_t> pieces;
    {
        std::lock_guard lock(Rig->SeenMutex);
        shorts.swap(Rig->Shorts);
        pieces.swap(Rig->Pieces);
    }
    for (const ShortMessage& message : shorts) {
        FuzzCheck(message.Status() >= 0x80 && message.Status() != 0xF0 && message.Status() != 0xF7,
                  "a short message starts with a status byte");
        const std::optional<ShortMessage> taken = Rig->Queue.Pop();
        FuzzCheck(taken && taken->Status() == message.Status() &&
                      taken->Data1() == message.Data1() && taken->Data2() == message.Data2(),
                  "the queue hands over every message in arrival order");
    }
    FuzzCheck(Rig->Queue.Empty(), "the queue holds nothing that did not arrive");
    FuzzCheck(std::all_of(pieces.begin(), pieces.end(),
                          [](std::size_t length) {
                              return length > 0 && length <= TSysExData::BufferSize;
                          }),
              "System Exclusive comes in pieces of one buffer at most");

    const QByteArray sysEx = Rig->Collected.Take();
    FuzzCheck(InOrderWithin(sysEx, wire), "System Exclusive bytes are bytes that were sent");
    FuzzCheck(sysEx.isEmpty() || static_cast<std::uint8_t>(sysEx[0]) == 0xF0,
              "System Exclusive starts with F0h");
    XSynthesizer synthesizer;
    ImportSysEx(synthesizer, sysEx, 0);
    return 0;
}
