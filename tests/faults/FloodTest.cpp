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

Bytes ForeignSysEx(std::size_t size) {
    Bytes message(size, 0x11);
    message.front() = 0xF0;
    message.back() = 0xF7;
    return message;
}

std::span<const std::uint8_t> Span(const QByteArray& data) {
    return {reinterpret_cast<const std::uint8_t*>(data.constData()), std::size_t(data.size())};
}

// A press and a release queued behind whatever the window thread has not handled yet, as the
// window system delivers a real click.
void PostClick(QWidget& target) {
    const QPointF centre = QRectF(target.rect()).center();
    const QPointF global = target.mapToGlobal(centre);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QCoreApplication::postEvent(&target, new QMouseEvent(type, centre, centre, global,
                                                             Qt::LeftButton, held, Qt::NoModifier));
    }
}

} // namespace

// A transfer validates one reply of a dump's length, so the collector may drop what comes past
// its capacity: what it keeps is the head of the stream in order, and a reply that was longer
// than a dump still reads as too long.
TEST(SysExCollectorBound, KeepsTheHeadOfTheStreamAndATooLongReplyStaysTooLong) {
    XPatch patch;
    const Bytes dump = BuildDump(patch, 3, 0);
    const struct {
        const char* Name;
        std::vector<Bytes> Pieces;
        std::size_t Kept;
        XDumpResult Validated;
    } cases[] = {
        {"one dump", {dump}, DumpSize, XDumpResult::Valid},
        {"a dump, then a flood",
         {dump, ForeignSysEx(MiB), ForeignSysEx(MiB)},
         SysExCollector::Capacity,
         XDumpResult::WrongLength},
        {"a flood, then a dump",
         {ForeignSysEx(MiB), dump},
         SysExCollector::Capacity,
         XDumpResult::WrongLength},
        {"exactly full",
         {ForeignSysEx(SysExCollector::Capacity)},
         SysExCollector::Capacity,
         XDumpResult::WrongLength},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.Name);
        SysExCollector collector;
        Bytes stream;
        for (const Bytes& piece : testCase.Pieces) {
            collector.Append(piece);
            stream.insert(stream.end(), piece.begin(), piece.end());
        }
        EXPECT_EQ(collector.Size(), testCase.Kept);
        const QByteArray taken = collector.Take();
        EXPECT_TRUE(
            std::equal(taken.begin(), taken.end(), stream.begin(),
                       [](char kept, std::uint8_t sent) { return std::uint8_t(kept) == sent; }));
        EXPECT_EQ(ValidateDump(Span(taken), patch, 3), testCase.Validated);
        EXPECT_EQ(collector.Size(), 0u);
    }
}

using Flood = EditorRig;

// While no transfer empties the collected System Exclusive bytes, 1 MiB messages keep arriving
// with control changes between them. The window thread goes on applying the control changes in
// order, handles a click at once, and the process does not grow with the flood.
TEST_F(Flood, ClicksAreHandledAtOnceAndMemoryStaysBoundedWhileSysExFloodsTheInput) {
    StartConnected();
    constexpr int MessageCount = 256;
    constexpr int ClickAt = MessageCount / 4;
    const Bytes big = ForeignSysEx(MiB);
    std::atomic<int> delivered = 0;
    std::thread synthesizer([&] {
        for (int index = 0; index < MessageCount; ++index) {
            Service->Inject(SynthDevice, big);
            Service->Inject(SynthDevice, {0xB0, ToneController, std::uint8_t(index % 128)});
            Service->WaitUntilDelivered();
            delivered = index + 1;
        }
    });

    std::size_t residentAtClick = 0;
    std::optional<Steady::time_point> posted;
    std::optional<Steady::duration> clickLatency;
    while (delivered < MessageCount || !clickLatency) {
        QCoreApplication::processEvents();
        if (!posted && delivered >= ClickAt) {
            residentAtClick = ResidentBytes();
            posted = Steady::now();
            PostClick(Slot(5));
        }
        if (posted && !clickLatency && Form->CurrentIndex() == 5)
            clickLatency = Steady::now() - *posted;
    }
    synthesizer.join();
    QCoreApplication::processEvents();

    EXPECT_LT(*clickLatency, std::chrono::milliseconds(200));
    EXPECT_TRUE(Slot(5).Active);
    // Three quarters of the flood, 192 MiB, arrived after the first measurement.
    EXPECT_LT(ResidentBytes(), residentAtClick + 32 * MiB);
    EXPECT_LE(Form->Midi().SysExSize(), SysExCollector::Capacity);
    EXPECT_EQ(Form->CurrentPatch().Tone(), (MessageCount - 1) % 128);
    EXPECT_EQ(Row<XParamSlider>("Tone").Value, (MessageCount - 1) % 128);
}
