/*
 * Runs the command-line tool as a separate process on small fixture files and judges it from
 * outside, by exit code, by its two output streams and by the bank it writes. Each test works in a
 * temporary folder of its own, into which SetUp copies the inputs. Run starts the tool there, and
 * Read loads a written bank back through the model classes, so that patches can be compared byte
 * by byte. Slots are lettered in fours: A1 is index 0, B1 index 4 and B2 index 5.
 */
#include "explore/core/RowChanges.h"
#include "model/BankFormat.h"
#include "model/XSynthesizer.h"
#include "util/FileBytes.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct ToolRun {
    // Stays negative for a run without a normal exit, so a crash cannot pass for one of the codes
    // 0, 1 or 2 that the tests expect.
    int ExitCode = -1;
    QString Out;
    QString Err;
};

class ExploreToolTest : public ::testing::Test {
protected:
    // The inputs are copied so that the tool reads and writes beside them and not in the source
    // tree. A failed assertion here keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(Folder.isValid());
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(CORVANEL_TEST_DATA "/tool/small.cvb"), PathOf("small.cvb")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(CORVANEL_TEST_DATA "/tool/bad-checksum.syx"),
                                PathOf("bad-checksum.syx")));
    }

    QString PathOf(const QString& name) const { return Folder.filePath(name); }

    ToolRun Run(const QStringList& arguments) const {
        QProcess tool;
        // The tests pass bare names such as out.cvb; they resolve to Folder only because the tool
        // starts in it.
        tool.setWorkingDirectory(Folder.path());
        tool.start(QStringLiteral(CORVANEL_BINARY_DIR "/tools/corvanel-tool"), arguments);
        EXPECT_TRUE(tool.waitForFinished(30000)) << arguments.join(' ').toStdString();
        return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1,
                QString::fromUtf8(tool.readAllStandardOutput()),
                QString::fromUtf8(tool.readAllStandardError())};
    }

    std::unique_ptr<XSynthesizer> Read(const QString& name) const {
        auto synthesizer = std::make_unique<XSynthesizer>();
        ReadBank(*synthesizer, PathOf(name), 0);
        return synthesizer;
    }

    // Removed with its content when the fixture goes. GoogleTest builds a new fixture for each
    // test, so no out.cvb carries over from one test to another.
    QTemporaryDir Folder;
};

} // namespace

TEST_F(ExploreToolTest, MutateWritesNamedVariationsThatKeepTheLockedRows) {
    const QStringList arguments{"mutate",     "small.cvb:A1", "out.cvb", "--seed",        "5",
                                "--strength", "60",           "--lock",  "Tone,Ensemble", "--count",
                                "4"};
    const ToolRun run = Run(arguments);
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_EQ(run.Out, QString()) << "a given seed is not printed";
    const auto source = Read("small.cvb");
    const XPatch& patch = source->Patches[0];
    const auto bank = Read("out.cvb");
    int changedRows = 0;
    for (int slot = 0; slot < 4; ++slot) {
        const XPatch& variation = bank->Patches[std::size_t(slot)];
        EXPECT_EQ(variation.Name, QStringLiteral("Warm Pad %1").arg(slot + 1));
        // The two locked names cover three bytes: Tone is byte 6, and bytes 2 and 3 must hold as
        // well.
        for (const std::size_t byte : {2u, 3u, 6u})
            EXPECT_EQ(variation.Data[byte], patch.Data[byte]) << "slot " << slot;
        changedRows += int(ChangedRows(patch, variation).size());
    }
    // The sum runs over four variations, so at least nine changed rows are needed in all, while a
    // single variation may change only a few.
    EXPECT_GT(changedRows, 8);
    EXPECT_EQ(bank->Patches[4].Name, QStringLiteral("B1")) << "the other slots are fresh";

    // Read before the second run, which writes to the same out.cvb.
    const QByteArray written = ReadFileBytes(PathOf("out.cvb"));
    ASSERT_EQ(Run(arguments).ExitCode, 0);
    EXPECT_EQ(ReadFileBytes(PathOf("out.cvb")), written) << "same seed, same bank";
}

TEST_F(ExploreToolTest, MutateWithoutASeedPrintsTheOneThatRepeatsIt) {
    const ToolRun first = Run({"mutate", "small.cvb:B2", "first.cvb"});
    ASSERT_EQ(first.ExitCode, 0) << first.Err.toStdString();
    ASSERT_TRUE(first.Out.startsWith("seed ")) << first.Out.toStdString();
    // Skips the five characters of "seed " and drops the line end, so "seed 42" and a newline
    // become "42", ready to be passed back as an argument.
    const QString seed = first.Out.mid(5).trimmed();
    ASSERT_EQ(Run({"mutate", "small.cvb:B2", "second.cvb", "--seed", seed}).ExitCode, 0);
    EXPECT_EQ(ReadFileBytes(PathOf("first.cvb")), ReadFileBytes(PathOf("second.cvb")));
    // Without --count the run fills twelve slots, so the last variation is at index 11 and carries
    // number 12.
    EXPECT_EQ(Read("first.cvb")->Patches[11].Name, QStringLiteral("Bright 12"));
}

TEST_F(ExploreToolTest, MorphRunsFromAToBWithKnobsMovingOneWay) {
    // The steps include both ends: six steps fill slots 0 to 5, with A at 0, B at 5 and five
    // intervals between them.
    const ToolRun run = Run({"morph", "small.cvb:A1", "small.cvb:B2", "out.cvb", "--steps", "6"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    const auto source = Read("small.cvb");
    const auto bank = Read("out.cvb");
    const XPatch& from = source->Patches[0];
    const XPatch& to = source->Patches[5];
    EXPECT_EQ(bank->Patches[0].Data, from.Data);
    EXPECT_EQ(bank->Patches[0].Name, from.Name);
    EXPECT_EQ(bank->Patches[5].Data, to.Data);
    EXPECT_EQ(bank->Patches[5].Name, to.Name);
    EXPECT_EQ(bank->Patches[6].Name, QStringLiteral("B3"));
    for (const XParameterRow* row : PatchRows()) {
        const auto byte = std::size_t(row->Byte);
        // A row with equal ends gets -1, which then allows no rise from step to step. As both ends
        // were checked above, such a row can only stay constant.
        const int direction = to.Data[byte] > from.Data[byte] ? 1 : -1;
        for (int step = 1; step < 6; ++step)
            EXPECT_GE(direction * (bank->Patches[std::size_t(step)].Data[byte] -
                                   bank->Patches[std::size_t(step) - 1].Data[byte]),
                      0)
                << row->Label << " step " << step;
    }
    // Tone runs 16 -> 0 and Reverb 0 -> 100 over five steps.
    EXPECT_EQ(bank->Patches[2].Data[6], 10);
    // Slot 2 lies two fifths of the way along. Tone is 16 - 16 * 2 / 5 = 9.6, which must come out
    // as the nearest whole value, 10; Reverb is 100 * 2 / 5 = 40 exactly.
    EXPECT_EQ(bank->Patches[2].Data[16], 40);
}

TEST_F(ExploreToolTest, BadArgumentsAndBadInputsWriteNothing) {
    struct Case {
        QStringList Arguments;
        int Status;
        const char* Says;
    };
    // Status 2 stands for a mistake in the arguments, a file that does not exist included, and 1
    // for a file whose content is refused. Says is a fragment of the error output. Each entry
    // holds one mistake, so that its message can be told from the others; the numbers lie just
    // outside their ranges, such as 0 and 101 for a strength of 1 to 100.
    const Case cases[] = {
        {{"mutate", "small.cvb", "out.cvb", "--strength", "0"}, 2, "--strength: \"0\""},
        {{"mutate", "small.cvb", "out.cvb", "--strength", "101"}, 2, "1 to 100"},
        {{"mutate", "small.cvb", "out.cvb", "--count", "13"}, 2, "--count"},
        {{"mutate", "small.cvb", "out.cvb", "--seed", "x"}, 2, "--seed"},
        {{"mutate", "small.cvb", "out.cvb", "--lock", "Tone,Nope"}, 2, "\"Nope\" names no"},
        {{"mutate", "small.cvb"}, 2, "mutate takes"},
        {{"mutate", "missing.cvb:A1", "out.cvb", "--seed", "1"}, 2, "missing.cvb"},
        {{"mutate", "bad-checksum.syx", "out.cvb", "--seed", "1"}, 1, "Invalid Checksum"},
        {{"morph", "small.cvb:A1", "small.cvb", "out.cvb"}, 2, "FILE:SLOT"},
        {{"morph", "small.cvb:A1", "small.cvb:A2", "out.cvb", "--steps", "1"}, 2, "--steps"},
        {{"morph", "small.cvb:A1", "bad-checksum.syx:A1", "out.cvb"}, 1, "Invalid Checksum"},
    };
    for (const Case& test : cases) {
        const ToolRun run = Run(test.Arguments);
        const std::string line = test.Arguments.join(' ').toStdString();
        EXPECT_EQ(run.ExitCode, test.Status) << line;
        EXPECT_TRUE(run.Err.contains(QLatin1String(test.Says)))
            << line << ": " << run.Err.toStdString();
        // The cases share one folder, so a bank left behind by one of them would also fail those
        // after it.
        EXPECT_FALSE(QFile::exists(PathOf("out.cvb"))) << line;
    }
}
