#include "model/XSynthesizer.h"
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
        for (const char* name : {"small.cvb", "bad-checksum.syx", "edit-buffer.syx"})
            ASSERT_TRUE(
                QFile::copy(QStringLiteral(CORVANEL_TEST_DATA "/tool/") + name, PathOf(name)));
    }

    QString PathOf(const QString& name) const { return Folder.filePath(name); }

    ToolRun Run(const QStringList& arguments) const {
        QProcess tool;
        tool.setWorkingDirectory(Folder.path());
        tool.start(QStringLiteral(CORVANEL_BINARY_DIR "/tools/corvanel-tool"), arguments);
        EXPECT_TRUE(tool.waitForFinished(30000)) << arguments.join(' ').toStdString();
        return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1,
                QString::fromUtf8(tool.readAllStandardOutput()),
                QString::fromUtf8(tool.readAllStandardError())};
    }

    // Every file of the folder with its content, to show that a failed run changed nothing.
    QMap<QString, QByteArray> Snapshot() const {
        QMap<QString, QByteArray> files;
        for (const QString& name : QDir(Folder.path()).entryList(QDir::Files))
            files.insert(name, ReadFileBytes(PathOf(name)));
        return files;
    }

    std::unique_ptr<XSynthesizer> Load(const QString& name) const {
        auto synthesizer = std::make_unique<XSynthesizer>();
        synthesizer->PatchFile = PathOf(name);
        synthesizer->LoadBank();
        return synthesizer;
    }

    QTemporaryDir Folder;
};

bool SameBytes(const XPatch& left, const XPatch& right) {
    return left.Data == right.Data;
}

} // namespace

TEST_F(ToolTest, ShowPrintsAHeaderOfBankKeysAndOneLinePerSlot) {
    const ToolRun result = Run({"show", "small.cvb"});
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Err, QString());
    const QStringList lines = result.Out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1 + PatchCount);
    EXPECT_EQ(lines[0], "Slot\tName\tStrings.Registration\tStrings.Octave\tStrings.Ensemble\t"
                        "Strings.EnsembleOn\tStrings.Crescendo\tStrings.Release\tStrings.Balance\t"
                        "Solo.Tone\tSolo.Tremolo\tSolo.Split\tSolo.SplitKey\tSolo.Envelope\t"
                        "Solo.Attack\tSolo.Decay\tEffects.Animate\tEffects.Phaser\tEffects.Reverb");
    EXPECT_EQ(lines[1], "A1\tWarm Pad\t0\t0\t1\t1\t32\t64\t0\t16\t0\t1\t60\t1\t0\t64\t0\t0\t0");
    EXPECT_EQ(lines[2], "A2\tA2\t0\t0\t1\t1\t32\t64\t0\t0\t0\t1\t60\t1\t0\t64\t0\t0\t0");
    EXPECT_EQ(lines[6], "B2\tBright\t0\t2\t1\t1\t32\t64\t0\t0\t0\t1\t60\t1\t0\t64\t0\t0\t100");
}

TEST_F(ToolTest, ABankSurvivesConversionThroughSystemExclusiveWithoutItsNames) {
    ASSERT_EQ(Run({"convert", "small.cvb", "tidy.cvb"}).ExitCode, 0);
    ASSERT_EQ(Run({"convert", "small.cvb", "bank.syx", "--device-id", "5"}).ExitCode, 0);
    ASSERT_EQ(Run({"convert", "bank.syx", "again.syx", "--device-id", "5"}).ExitCode, 0);
    ASSERT_EQ(Run({"convert", "again.syx", "back.cvb"}).ExitCode, 0);

    const QByteArray dumps = ReadFileBytes(PathOf("bank.syx"));
    ASSERT_EQ(dumps.size(), 384);
    EXPECT_EQ(dumps[3], 5);
    EXPECT_EQ(ReadFileBytes(PathOf("again.syx")), dumps);
    EXPECT_TRUE(ReadFileBytes(PathOf("tidy.cvb")).startsWith("[Engine]\r\nVersion=0.9.0\r\n"));

    const auto original = Load("small.cvb");
    const auto tidy = Load("tidy.cvb");
    const auto back = Load("back.cvb");
    for (int index = 0; index < PatchCount; ++index) {
        EXPECT_EQ(tidy->Patches[index].Name, original->Patches[index].Name);
        EXPECT_EQ(back->Patches[index].Name, SlotName(index));
        EXPECT_TRUE(SameBytes(tidy->Patches[index], original->Patches[index])) << index;
        EXPECT_TRUE(SameBytes(back->Patches[index], original->Patches[index])) << index;
    }
}

TEST_F(ToolTest, EditBufferDumpsLandInTheSlotGivenByCurrent) {
    ASSERT_EQ(Run({"convert", "edit-buffer.syx", "current.cvb", "--current", "b2"}).ExitCode, 0);
    const auto bank = Load("current.cvb");
    EXPECT_EQ(bank->Patches[5].Tone(), 77);
    EXPECT_EQ(bank->Patches[0].Tone(), 0);

    ASSERT_EQ(Run({"convert", "edit-buffer.syx", "default.cvb"}).ExitCode, 0);
    EXPECT_EQ(Load("default.cvb")->Patches[0].Tone(), 77);
}

TEST_F(ToolTest, AnImportStoppedByABadChecksumWritesWhatCameBeforeAndExits1) {
    const ToolRun result = Run({"convert", "bad-checksum.syx", "partial.cvb"});
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_EQ(result.Err, "Invalid Checksum: A2\n");
    const auto bank = Load("partial.cvb");
    EXPECT_EQ(bank->Patches[0].Tone(), 11);
    EXPECT_EQ(bank->Patches[1].Tone(), 0);
    EXPECT_EQ(bank->Patches[2].Tone(), 0);

    const ToolRun shown = Run({"show", "bad-checksum.syx"});
    EXPECT_EQ(shown.ExitCode, 1);
    EXPECT_EQ(shown.Err, "Invalid Checksum: A2\n");
    EXPECT_EQ(shown.Out.split('\n', Qt::SkipEmptyParts).size(), 1 + PatchCount);
}

TEST_F(ToolTest, UsageAndFileErrorsGiveOneLineNamingTheCauseAndChangeNoFile) {
    ASSERT_EQ(Run({"convert", "small.cvb", "keep.cvb"}).ExitCode, 0);
    ASSERT_EQ(Run({"convert", "small.cvb", "keep.syx"}).ExitCode, 0);
    QFile notes(PathOf("notes.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();
    ASSERT_TRUE(QDir(Folder.path()).mkdir("folder.cvb"));
    const QMap<QString, QByteArray> before = Snapshot();

    struct Case {
        QStringList Arguments;
        const char* Named;
    };
    const Case cases[] = {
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
    for (const Case& Case : cases) {
        const QString call = Case.Arguments.join(' ');
        const ToolRun result = Run(Case.Arguments);
        EXPECT_EQ(result.ExitCode, 2) << call.toStdString();
        EXPECT_EQ(result.Out, QString()) << call.toStdString();
        EXPECT_TRUE(result.Err.endsWith('\n') && result.Err.count('\n') == 1)
            << call.toStdString() << ": " << result.Err.toStdString();
        EXPECT_TRUE(result.Err.contains(QLatin1String(Case.Named)))
            << call.toStdString() << ": " << result.Err.toStdString();
    }
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(ToolTest, HelpPrintsTheUsageAndNoArgumentsIsAnError) {
    const ToolRun help = Run({"--help"});
    EXPECT_EQ(help.ExitCode, 0);
    EXPECT_TRUE(help.Out.contains("corvanel-tool show FILE"));
    EXPECT_TRUE(help.Out.contains("corvanel-tool convert IN OUT [--current SLOT] [--device-id N]"));

    const ToolRun bare = Run({});
    EXPECT_EQ(bare.ExitCode, 2);
    EXPECT_TRUE(bare.Err.contains("corvanel-tool show FILE"));
}
