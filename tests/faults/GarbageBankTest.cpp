#include "EditorTestRig.h"
#include "ProcessFigures.h"
#include "interface/controls/XButton.h"
#include "util/FileBytes.h"

#include <QTest>
#include <random>

namespace {

constexpr qsizetype MiB = 1024 * 1024;

// Garbage with the shapes that a bank reader meets in a file that is not a bank: binary runs,
// lines that open sections of no known name, masses of short entries, blanks and comments, and
// lines of a mebibyte without a line end. The same seed gives the same mix at every size.
QByteArray Garbage(qsizetype Size) {
    std::mt19937_64 Random(10);
    QByteArray Text;
    Text.reserve(Size + MiB);
    while (Text.size() < Size) {
        switch (Random() % 6) {
        case 0:
            for (int Index = 0; Index < 4096; ++Index)
                Text.append(char(Random()));
            break;
        case 1:
            Text.append("[G" + QByteArray::number(quint64(Random()), 16) + "]\r\n");
            break;
        case 2:
            for (int Index = 0; Index < 512; ++Index)
                Text.append(QByteArray::number(quint64(Random() % 100000), 36) + "=x\n");
            break;
        case 3:
            Text.append("  ; \t\r\n\r\n=\r\n[\r\n]\r\n[]\r\n");
            break;
        case 4:
            if (Random() % 64 == 0)
                Text.append(QByteArray(MiB, char('=' + Random() % 3)));
            break;
        default:
            Text.append("Name=" + QByteArray(200, char('a' + Random() % 26)) + "\r");
            break;
        }
    }
    Text.truncate(Size);
    return Text;
}

Bytes Fields(const XPatch& Patch) {
    return Bytes(Patch.Bytes(), Patch.Bytes() + PatchByteCount);
}

class GarbageBank : public EditorRig {
protected:
    // The window thread's CPU time for loading Path through the "Load Bank" button.
    std::int64_t LoadNanoseconds(const QString& Path) {
        Dialogs.OpenAnswers = {Path};
        const std::int64_t Before = ThreadCpuNanoseconds();
        QTest::mouseClick(Form->ActionButtons[0], Qt::LeftButton);
        return ThreadCpuNanoseconds() - Before;
    }

    QString WriteGarbage(const char* Name, qsizetype Size) {
        const QString Path = Folder.filePath(Name);
        WriteFileBytes(Path, Garbage(Size));
        return Path;
    }
};

} // namespace

// Nothing in garbage names a patch section, so every slot reads as its default patch; loading
// takes time in proportion to the size, where a reader that rescans what it has read would take
// a hundred times as long for ten times the bytes.
TEST_F(GarbageBank, AHundredMebibytesLoadAsDefaultPatchesInLinearTime) {
    StartConnected();
    Row<XParamSlider>("Tone").SetValue(20);
    Dialogs.YesNoAnswers = {false, false, false};
    const QString Small = WriteGarbage("small.cvb", 10 * MiB);
    const QString Large = WriteGarbage("large.cvb", 100 * MiB);

    const std::int64_t SmallTime = std::min(LoadNanoseconds(Small), LoadNanoseconds(Small));
    const std::int64_t LargeTime = LoadNanoseconds(Large);

    EXPECT_TRUE(Dialogs.Messages.isEmpty()) << Dialogs.Messages.join("\n").toStdString();
    EXPECT_EQ(Title(), "large.cvb");
    EXPECT_EQ(Form->Synthesizer->PatchFile, Large);
    for (int Index = 0; Index < PatchCount; ++Index) {
        XPatch Default;
        ResetPatch(Default, Index);
        EXPECT_EQ(Fields(Form->Synthesizer->Patches[Index]), Fields(Default)) << Index;
        EXPECT_EQ(Form->Synthesizer->Patches[Index].Name, SlotName(Index));
    }
    EXPECT_EQ(Row<XParamSlider>("Tone").Value, 0);
    // The edit made before is still unsaved.
    EXPECT_TRUE(Form->Modified());
    const double Ratio = double(LargeTime) / double(SmallTime);
    RecordProperty("LoadRatio", std::to_string(Ratio));
    EXPECT_LT(Ratio, 30.0) << "10 MiB: " << SmallTime / 1000000
                           << " ms, 100 MiB: " << LargeTime / 1000000 << " ms";
}
