#include "editor/model/XSynthesizer.h"
#include "util/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct ToolRun {
    int ExitCode = -1;
    QString Out;
    QString Err;
};

class ToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Folder.isValid());
        for (const char* Name : {"small.cvb", "bad-checksum.syx", "edit-buffer.syx"})
            ASSERT_TRUE(
                QFile::copy(QStringLiteral(CORVANEL_TEST_DATA "/tool/") + Name, PathOf(Name)));
    }

    QString PathOf(const QString& Name) const { return Folder.filePath(Name); }

    ToolRun Run(const QStringList& Arguments) const {
        QProcess Tool;
        Tool.setWorkingDirectory(Folder.path());
        Tool.start(QStringLiteral(CORVANEL_BINARY_DIR "/tools/corvanel-tool"), Arguments);
        EXPECT_TRUE(Tool.waitForFinished(30000)) << Arguments.join(' ').toStdString();
        return {Tool.exitStatus() == QProcess::NormalExit ? Tool.exitCode() : -1,
                QString::fromUtf8(Tool.readAllStandardOutput()),
                QString::fromUtf8(Tool.readAllStandardError())};
    }

    // Every file of the folder with its content, to show that a failed run changed nothing.
    QMap<QString, QByteArray> Snapshot() const {
        QMap<QString, QByteArray> Files;
        for (const QString& Name : QDir(Folder.path()).entryList(QDir::Files))
            Files.insert(Name, ReadFileBytes(PathOf(Name)));
        return Files;
    }

    std::unique_ptr<XSynthesizer> Load(const QString& Name) const {
        auto Synthesizer = std::make_unique<XSynthesizer>();
        Synthesizer->PatchFile = PathOf(Name);
        Synthesizer->LoadBank();
        return Synthesizer;
    }

    QTemporaryDir Folder;
};

bool SameBytes(const XPatch& Left, const XPatch& Right) {
    return std::equal(Left.Bytes(), Left.Bytes() + PatchByteCount, Right.Bytes());
}

} // namespace

TEST_F(ToolTest, ShowPrintsAHeaderOfBankKeysAndOneLinePerSlot) {
    const ToolRun Result = Run({"show", "small.cvb"});
    EXPECT_EQ(Result.ExitCode, 0);
    EXPECT_EQ(Result.Err, QString());
    const QStringList Lines = Result.Out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(Lines.size(), 1 + PatchCount);
    EXPECT_EQ(Lines[0], "Slot\tName\tStrings.Registration\tStrings.Octave\tStrings.Ensemble\t"
                        "Strings.EnsembleOn\tStrings.Crescendo\tStrings.Release\tStrings.Balance\t"
                        "Solo.Tone\tSolo.Tremolo\tSolo.Split\tSolo.SplitKey\tSolo.Envelope\t"
                        "Solo.Attack\tSolo.Decay\tEffects.Animate\tEffects.Phaser\tEffects.Reverb");
    EXPECT_EQ(Lines[1], "A1\tWarm Pad\t0\t0\t1\t1\t32\t64\t0\t16\t0\t1\t60\t1\t0\t64\t0\t0\t0");
    EXPECT_EQ(Lines[2], "A2\tA2\t0\t0\t1\t1\t32\t64\t0\t0\t0\t1\t60\t1\t0\t64\t0\t0\t0");
    EXPECT_EQ(Lines[6], "B2\tBright\t0\t2\t1\t1\t32\t64\t0\t0\t0\t1\t60\t1\t0\t64\t0\t0\t100");
}

TEST_F(ToolTest, ABankSurvivesConversionThroughSystemExclusiveWithoutItsNames) {
    ASSERT_EQ(Run({"convert", "small.cvb", "tidy.cvb"}).ExitCode, 0);
    ASSERT_EQ(Run({"convert", "small.cvb", "bank.syx", "--device-id", "5"}).ExitCode, 0);
    ASSERT_EQ(Run({"convert", "bank.syx", "again.syx", "--device-id", "5"}).ExitCode, 0);
    ASSERT_EQ(Run({"convert", "again.syx", "back.cvb"}).ExitCode, 0);

    const QByteArray Dumps = ReadFileBytes(PathOf("bank.syx"));
    ASSERT_EQ(Dumps.size(), 384);
    EXPECT_EQ(Dumps[3], 5);
    EXPECT_EQ(ReadFileBytes(PathOf("again.syx")), Dumps);
    EXPECT_TRUE(ReadFileBytes(PathOf("tidy.cvb")).startsWith("[Engine]\r\nVersion=0.9.0\r\n"));

    const auto Original = Load("small.cvb");
    const auto Tidy = Load("tidy.cvb");
    const auto Back = Load("back.cvb");
    for (int Index = 0; Index < PatchCount; ++Index) {
        EXPECT_EQ(Tidy->Patches[Index].Name, Original->Patches[Index].Name);
        EXPECT_EQ(Back->Patches[Index].Name, SlotName(Index));
        EXPECT_TRUE(SameBytes(Tidy->Patches[Index], Original->Patches[Index])) << Index;
        EXPECT_TRUE(SameBytes(Back->Patches[Index], Original->Patches[Index])) << Index;
    }
}

TEST_F(ToolTest, EditBufferDumpsLandInTheSlotGivenByCurrent) {
    ASSERT_EQ(Run({"convert", "edit-buffer.syx", "current.cvb", "--current", "b2"}).ExitCode, 0);
    const auto Bank = Load("current.cvb");
    EXPECT_EQ(Bank->Patches[5].Tone, 77);
    EXPECT_EQ(Bank->Patches[0].Tone, 0);

    ASSERT_EQ(Run({"convert", "edit-buffer.syx", "default.cvb"}).ExitCode, 0);
    EXPECT_EQ(Load("default.cvb")->Patches[0].Tone, 77);
}

TEST_F(ToolTest, AnImportStoppedByABadChecksumWritesWhatCameBeforeAndExits1) {
    const ToolRun Result = Run({"convert", "bad-checksum.syx", "partial.cvb"});
    EXPECT_EQ(Result.ExitCode, 1);
    EXPECT_EQ(Result.Err, "Invalid Checksum: A2\n");
    const auto Bank = Load("partial.cvb");
    EXPECT_EQ(Bank->Patches[0].Tone, 11);
    EXPECT_EQ(Bank->Patches[1].Tone, 0);
    EXPECT_EQ(Bank->Patches[2].Tone, 0);

    const ToolRun Shown = Run({"show", "bad-checksum.syx"});
    EXPECT_EQ(Shown.ExitCode, 1);
    EXPECT_EQ(Shown.Err, "Invalid Checksum: A2\n");
    EXPECT_EQ(Shown.Out.split('\n', Qt::SkipEmptyParts).size(), 1 + PatchCount);
}

TEST_F(ToolTest, UsageAndFileErrorsGiveOneLineNamingTheCauseAndChangeNoFile) {
    ASSERT_EQ(Run({"convert", "small.cvb", "keep.cvb"}).ExitCode, 0);
    ASSERT_EQ(Run({"convert", "small.cvb", "keep.syx"}).ExitCode, 0);
    QFile Notes(PathOf("notes.txt"));
    ASSERT_TRUE(Notes.open(QIODevice::WriteOnly));
    Notes.close();
    ASSERT_TRUE(QDir(Folder.path()).mkdir("folder.cvb"));
    const QMap<QString, QByteArray> Before = Snapshot();

    struct Case {
        QStringList Arguments;
        const char* Named;
    };
    const Case Cases[] = {
        {{"frob", "small.cvb"}, "frob"},
        {{"show"}, "show"},
        {{"show", "small.cvb", "--current", "A1"}, "--current"},
        {{"convert", "small.cvb", "keep.cvb", "--frob"}, "--frob"},
        {{"convert", "small.cvb", "keep.cvb", "--current"}, "--current"},
        {{"convert", "small.cvb", "keep.cvb", "--current", "D1"}, "D1"},
        {{"convert", "small.cvb", "keep.syx", "--device-id", "128"}, "128"},
        {{"convert", "small.cvb"}, "convert"},
        {{"convert", "missing.cvb", "keep.syx"}, "missing.cvb"},
        {{"show", "missing.syx"}, "missing.syx"},
        {{"convert", "notes.txt", "keep.cvb"}, "notes.txt"},
        {{"convert", "small.cvb", "keep.txt"}, "keep.txt"},
        {{"convert", "keep.syx", "no-folder/out.cvb"}, "no-folder"},
        {{"convert", "small.cvb", "folder.cvb"}, "folder.cvb"},
        {{"show", "folder.cvb"}, "folder.cvb"},
    };
    for (const Case& Case : Cases) {
        const QString Call = Case.Arguments.join(' ');
        const ToolRun Result = Run(Case.Arguments);
        EXPECT_EQ(Result.ExitCode, 2) << Call.toStdString();
        EXPECT_EQ(Result.Out, QString()) << Call.toStdString();
        EXPECT_TRUE(Result.Err.endsWith('\n') && Result.Err.count('\n') == 1)
            << Call.toStdString() << ": " << Result.Err.toStdString();
        EXPECT_TRUE(Result.Err.contains(QLatin1String(Case.Named)))
            << Call.toStdString() << ": " << Result.Err.toStdString();
    }
    EXPECT_EQ(Snapshot(), Before);
}

TEST_F(ToolTest, HelpPrintsTheUsageAndNoArgumentsIsAnError) {
    const ToolRun Help = Run({"--help"});
    EXPECT_EQ(Help.ExitCode, 0);
    EXPECT_TRUE(Help.Out.contains("corvanel-tool show FILE"));
    EXPECT_TRUE(Help.Out.contains("corvanel-tool convert IN OUT [--current SLOT] [--device-id N]"));

    const ToolRun Bare = Run({});
    EXPECT_EQ(Bare.ExitCode, 2);
    EXPECT_TRUE(Bare.Err.contains("corvanel-tool show FILE"));
}
