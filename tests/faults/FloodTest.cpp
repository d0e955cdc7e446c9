#include "EditorTestRig.h"
#include "ProcessFigures.h"
#include "editor/SysExCollector.h"

#include <QMouseEvent>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

using Steady = std::chrono::steady_clock;

constexpr std::size_t MiB = 1024 * 1024;
constexpr int ToneController = 76;

Bytes ForeignSysEx(std::size_t Size) {
    Bytes Message(Size, 0x11);
    Message.front() = 0xF0;
    Message.back() = 0xF7;
    return Message;
}

std::span<const std::uint8_t> Span(const QByteArray& Data) {
    return {reinterpret_cast<const std::uint8_t*>(Data.constData()), std::size_t(Data.size())};
}

// A press and a release queued behind whatever the window thread has not handled yet, as the
// window system delivers a real click.
void PostClick(QWidget& Target) {
    const QPointF Centre = QRectF(Target.rect()).center();
    const QPointF Global = Target.mapToGlobal(Centre);
    for (QEvent::Type Type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons Held =
            Type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QCoreApplication::postEvent(&Target, new QMouseEvent(Type, Centre, Centre, Global,
                                                             Qt::LeftButton, Held, Qt::NoModifier));
    }
}

} // namespace

// A transfer validates one reply of a dump's length, so the collector may drop what comes past
// its capacity: what it keeps is the head of the stream in order, and a reply that was longer
// than a dump still reads as too long.
TEST(SysExCollectorBound, KeepsTheHeadOfTheStreamAndATooLongReplyStaysTooLong) {
    XPatch Patch;
    const Bytes Dump = BuildDump(Patch, 3, 0);
    const struct {
        const char* Name;
        std::vector<Bytes> Pieces;
        std::size_t Kept;
        XDumpResult Validated;
    } Cases[] = {
        {"one dump", {Dump}, DumpSize, XDumpResult::Valid},
        {"a dump, then a flood",
         {Dump, ForeignSysEx(MiB), ForeignSysEx(MiB)},
         SysExCollector::Capacity,
         XDumpResult::WrongLength},
        {"a flood, then a dump",
         {ForeignSysEx(MiB), Dump},
         SysExCollector::Capacity,
         XDumpResult::WrongLength},
        {"exactly full",
         {ForeignSysEx(SysExCollector::Capacity)},
         SysExCollector::Capacity,
         XDumpResult::WrongLength},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        SysExCollector Collector;
        Bytes Stream;
        for (const Bytes& Piece : Case.Pieces) {
            Collector.Append(Piece);
            Stream.insert(Stream.end(), Piece.begin(), Piece.end());
        }
        EXPECT_EQ(Collector.Size(), Case.Kept);
        const QByteArray Taken = Collector.Take();
        EXPECT_TRUE(
            std::equal(Taken.begin(), Taken.end(), Stream.begin(),
                       [](char Kept, std::uint8_t Sent) { return std::uint8_t(Kept) == Sent; }));
        EXPECT_EQ(ValidateDump(Span(Taken), Patch, 3), Case.Validated);
        EXPECT_EQ(Collector.Size(), 0u);
    }
}

using Flood = EditorRig;

// While no transfer empties the collected System Exclusive bytes, 1 MiB messages keep arriving
// with control changes between them. The window thread goes on applying the control changes in
// order, handles a click at once, and the process does not grow with the flood.
TEST_F(Flood, ClicksAreHandledAtOnceAndMemoryStaysBoundedWhileSysExFloodsTheInput) {
    StartConnected();
    constexpr int Messages = 256;
    constexpr int ClickAt = Messages / 4;
    const Bytes Big = ForeignSysEx(MiB);
    std::atomic<int> Delivered = 0;
    std::thread Synthesizer([&] {
        for (int Index = 0; Index < Messages; ++Index) {
            Service->Inject(SynthDevice, Big);
            Service->Inject(SynthDevice, {0xB0, ToneController, std::uint8_t(Index % 128)});
            Service->WaitUntilDelivered();
            Delivered = Index + 1;
        }
    });

    std::size_t ResidentAtClick = 0;
    std::optional<Steady::time_point> Posted;
    std::optional<Steady::duration> ClickLatency;
    while (Delivered < Messages || !ClickLatency) {
        QCoreApplication::processEvents();
        if (!Posted && Delivered >= ClickAt) {
            ResidentAtClick = ResidentBytes();
            Posted = Steady::now();
            PostClick(Slot(5));
        }
        if (Posted && !ClickLatency && Form->CurrentIndex == 5)
            ClickLatency = Steady::now() - *Posted;
    }
    Synthesizer.join();
    QCoreApplication::processEvents();

    EXPECT_LT(*ClickLatency, std::chrono::milliseconds(200));
    EXPECT_TRUE(Slot(5).Active);
    // Three quarters of the flood, 192 MiB, arrived after the first measurement.
    EXPECT_LT(ResidentBytes(), ResidentAtClick + 32 * MiB);
    EXPECT_LE(Form->SysExReceived.Size(), SysExCollector::Capacity);
    EXPECT_EQ(Form->CurrentPatch->Tone, (Messages - 1) % 128);
    EXPECT_EQ(Row<XParamSlider>("Tone").Value, (Messages - 1) % 128);
}
