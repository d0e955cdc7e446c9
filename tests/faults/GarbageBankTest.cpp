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
QByteArray Garbage(qsizetype size) {
    std::mt19937_64 random(10);
    QByteArray text;
    text.reserve(size + MiB);
    while (text.size() < size) {
        switch (random() % 6) {
        case 0:
            for (int index = 0; index < 4096; ++index)
                text.append(char(random()));
            break;
        case 1:
            text.append("[G" + QByteArray::number(quint64(random()), 16) + "]\r\n");
            break;
        case 2:
            for (int index = 0; index < 512; ++index)
                text.append(QByteArray::number(quint64(random() % 100000), 36) + "=x\n");
            break;
        case 3:
            text.append("  ; \t\r\n\r\n=\r\n[\r\n]\r\n[]\r\n");
            break;
        case 4:
            if (random() % 64 == 0)
                text.append(QByteArray(MiB, char('=' + random() % 3)));
            break;
        default:
            text.append("Name=" + QByteArray(200, char('a' + random() % 26)) + "\r");
            break;
        }
    }
    text.truncate(size);
    return text;
}

Bytes Fields(const XPatch& patch) {
    return Bytes(patch.Bytes(), patch.Bytes() + PatchByteCount);
}

class GarbageBank : public EditorRig {
protected:
    // The window thread's CPU time for loading Path through the "Load Bank" button.
    std::int64_t LoadNanoseconds(const QString& path) {
        Dialogs.OpenAnswers = {path};
        const std::int64_t before = ThreadCpuNanoseconds();
        QTest::mouseClick(Form->ActionButtons[0], Qt::LeftButton);
        return ThreadCpuNanoseconds() - before;
    }

    QString WriteGarbage(const char* name, qsizetype size) {
        const QString path = Folder.filePath(name);
        WriteFileBytes(path, Garbage(size));
        return path;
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
    const QString small = WriteGarbage("small.cvb", 10 * MiB);
    const QString large = WriteGarbage("large.cvb", 100 * MiB);

    const std::int64_t smallTime = std::min(LoadNanoseconds(small), LoadNanoseconds(small));
    const std::int64_t largeTime = LoadNanoseconds(large);

    EXPECT_TRUE(Dialogs.Messages.isEmpty()) << Dialogs.Messages.join("\n").toStdString();
    EXPECT_EQ(Title(), "large.cvb");
    EXPECT_EQ(Form->Synthesizer->PatchFile, large);
    for (int index = 0; index < PatchCount; ++index) {
        XPatch Default;
        ResetPatch(Default, index);
        EXPECT_EQ(Fields(Form->Synthesizer->Patches[index]), Fields(Default)) << index;
        EXPECT_EQ(Form->Synthesizer->Patches[index].Name, SlotName(index));
    }
    EXPECT_EQ(Row<XParamSlider>("Tone").Value, 0);
    // The edit made before is still unsaved.
    EXPECT_TRUE(Form->Modified());
    const double ratio = double(largeTime) / double(smallTime);
    RecordProperty("LoadRatio", std::to_string(ratio));
    EXPECT_LT(ratio, 30.0) << "10 MiB: " << smallTime / 1000000
                           << " ms, 100 MiB: " << largeTime / 1000000 << " ms";
}
