// The incoming-MIDI path on any bytes off the wire: an input port over the in-process service,
// handing short messages to the editor's queue and System Exclusive bytes to its collector, as
// the editor window does, and the collected bytes then imported into a bank. Every short message
// has a status byte, the queue gives back what went in and in order, System Exclusive arrives in
// pieces of at most one buffer, and no byte appears that was not sent.

#include "FuzzInput.h"
#include "editor/MidiInputQueue.h"
#include "editor/SysExCollector.h"
#include "editor/model/SysExFile.h"
#include "editor/model/XSynthesizer.h"
#include "midi/InProcessMidiService.h"
#include "midi/TMidiInput.h"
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
    std::vector<TShortMessage> Shorts; // guarded by SeenMutex
    std::vector<std::size_t> Pieces;   // guarded by SeenMutex
    std::unique_ptr<TMidiInput> Port;
};

TInputRig* Rig = nullptr;

// Whether Part's bytes occur in Whole in the same order, not necessarily next to each other.
bool InOrderWithin(const QByteArray& Part, const QByteArray& Whole) {
    qsizetype At = 0;
    for (const char Byte : Part) {
        while (At < Whole.size() && Whole[At] != Byte)
            ++At;
        if (At == Whole.size())
            return false;
        ++At;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* Argc, char*** Argv) {
    new QCoreApplication(*Argc, *Argv);
    Rig = new TInputRig;
    Rig->Service->SetDevices({"Synth Out"}, {});
    {
        ScopedClock NoWait(std::make_shared<ManualClock>());
        Rig->Port = std::make_unique<TMidiInput>(Rig->Service);
        Rig->Port->OnShortMessage = [](std::uint8_t Status, std::uint8_t Data1,
                                       std::uint8_t Data2) {
            const TShortMessage Message{Status, Data1, Data2};
            Rig->Queue.Push(Message);
            std::lock_guard Lock(Rig->SeenMutex);
            Rig->Shorts.push_back(Message);
        };
        Rig->Port->OnSysEx = [](TMemoryStream& Stream) {
            Rig->Collected.Append(Stream.Bytes());
            std::lock_guard Lock(Rig->SeenMutex);
            Rig->Pieces.push_back(Stream.Size());
        };
        Rig->Port->Open(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    TFuzzInput Input(Data, Size);
    // 0 sends everything as one arrival; otherwise the bytes come in arrivals of this length.
    const std::size_t Piece = Input.Byte() % 16 * 256;
    const QByteArray Wire = Input.Rest();
    for (qsizetype At = 0; At < Wire.size();) {
        const qsizetype Length = Piece == 0 ? Wire.size() : static_cast<qsizetype>(Piece);
        const QByteArray Arrival = Wire.mid(At, Length);
        Rig->Service->Inject(0, {Arrival.begin(), Arrival.end()});
        At += Arrival.size();
    }
    Rig->Service->WaitUntilDelivered();

    std::vector<TShortMessage> Shorts;
    std::vector<std::size_t> Pieces;
    {
        std::lock_guard Lock(Rig->SeenMutex);
        Shorts.swap(Rig->Shorts);
        Pieces.swap(Rig->Pieces);
    }
    for (const TShortMessage& Message : Shorts) {
        FuzzCheck(Message.Status >= 0x80 && Message.Status != 0xF0 && Message.Status != 0xF7,
                  "a short message starts with a status byte");
        const std::optional<TShortMessage> Taken = Rig->Queue.Pop();
        FuzzCheck(Taken && Taken->Status == Message.Status && Taken->Data1 == Message.Data1 &&
                      Taken->Data2 == Message.Data2,
                  "the queue hands over every message in arrival order");
    }
    FuzzCheck(Rig->Queue.Empty(), "the queue holds nothing that did not arrive");
    FuzzCheck(
        std::all_of(Pieces.begin(), Pieces.end(),
                    [](std::size_t Size) { return Size > 0 && Size <= TSysExData::BufferSize; }),
        "System Exclusive comes in pieces of one buffer at most");

    const QByteArray SysEx = Rig->Collected.Take();
    FuzzCheck(InOrderWithin(SysEx, Wire), "System Exclusive bytes are bytes that were sent");
    FuzzCheck(SysEx.isEmpty() || static_cast<std::uint8_t>(SysEx[0]) == 0xF0,
              "System Exclusive starts with F0h");
    XSynthesizer Synthesizer;
    ImportSysEx(Synthesizer, SysEx, 0);
    return 0;
}
