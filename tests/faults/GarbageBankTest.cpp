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

class GarbageBank : public EditorRig {
protected:
    // The window thread's CPU time for loading Path through the "Load Bank" button.
    std::int64_t LoadNanoseconds(const QString& path) {
        Dialogs.OpenAnswers = {path};
        const std::int64_t before = ThreadCpuNanoseconds();
        QTest::mouseClick(Form->ActionButtons()[0], Qt::LeftButton);
        return ThreadCpuNanoseconds() - before;
    }

    QString WriteGarbage(const char* name, qsizetype size) {
        const QString path = Folder.filePath(name);
        WriteFileBytes(path, Garbage(size));
        return path;
    }
};

} // namespace

// Nothing in garbage names a patch section, so the file is refused and the bank stays as it was;
// reading it takes time in proportion to the size, where a reader that rescans what it has read
// would take a hundred times as long for ten times the bytes.
TEST_F(GarbageBank, AHundredMebibytesAreRefusedInLinearTime) {
    StartConnected();
    Row<XParamSlider>("Tone").SetValue(20);
    Dialogs.YesNoAnswers = {false, false, false};
    const QString small = WriteGarbage("small.cvb", 10 * MiB);
    const QString large = WriteGarbage("large.cvb", 100 * MiB);

    const std::int64_t smallTime = std::min(LoadNanoseconds(small), LoadNanoseconds(small));
    const std::int64_t largeTime = LoadNanoseconds(large);

    ASSERT_EQ(Dialogs.Messages.size(), 3);
    EXPECT_TRUE(Dialogs.Messages[2].contains(large)) << Dialogs.Messages[2].toStdString();
    EXPECT_TRUE(Dialogs.Messages[2].contains("is not a bank file"));
    EXPECT_EQ(Title(), "*bank.cvb");
    EXPECT_EQ(Form->Synthesizer().PatchFile, Folder.filePath("bank.cvb"));
    EXPECT_EQ(Row<XParamSlider>("Tone").Value, 20);
    EXPECT_EQ(Form->Synthesizer().Patches[5].Name, "Cellos");
    EXPECT_TRUE(Form->Modified());
    const double ratio = double(largeTime) / double(smallTime);
    RecordProperty("LoadRatio", std::to_string(ratio));
    EXPECT_LT(ratio, 30.0) << "10 MiB: " << smallTime / 1000000
                           << " ms, 100 MiB: " << largeTime / 1000000 << " ms";
}
