/*
 * Runs the library commands of corvanel-tool as separate processes and checks their exit codes,
 * output rows and error text. Test banks are written straight through the model, the tool is told
 * to add their folder, and later runs query what the first run stored. Nothing is kept in memory
 * between runs, so the link between an add and the list after it is the data folder on disk. Exit
 * code 0 stands for success, 1 for a query that finds nothing, 2 for a usage or file error.
 */
#include "model/BankFormat.h"
#include "model/XSynthesizer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// corvanel-tool library with a settings store and a data folder of the test's own.
class LibraryCommandTest : public ::testing::Test {
protected:
    // Lines is standard output without its blank lines; tabs at the end of a row are kept, so an
    // empty last column still shows in comparisons.
    struct Result {
        int ExitCode = -1;
        QStringList Lines;
        QString Err;
    };

    // Runs sharing one fixture see the same settings and index because both XDG variables point
    // into Home. The wait is checked with EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    Result Run(const QStringList& arguments) const {
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_CONFIG_HOME", Home.filePath("config"));
        environment.insert("XDG_DATA_HOME", Home.filePath("data"));
        tool.setProcessEnvironment(environment);
        tool.start(QStringLiteral(CORVANEL_BINARY_DIR "/tools/corvanel-tool"),
                   QStringList{"library"} + arguments);
        EXPECT_TRUE(tool.waitForFinished(30000));
        return {tool.exitCode(),
                QString::fromUtf8(tool.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
                QString::fromUtf8(tool.readAllStandardError())};
    }

    // The extension of the name picks the format. A1 depends on the arguments alone, while the
    // other slots get a Registration shifted by the length of the file name: "copy.syx" (8
    // letters) gives slot 1 the value 1 + 104 = 105, "ensemble.cvb" (12) gives (1 + 156) % 128 =
    // 29. Two such banks with the same ensemble therefore share the sound of A1 and no other.
    void WriteBank(const QString& name, const QString& first, std::uint8_t ensemble) const {
        XSynthesizer bank;
        bank.Patches[0].Name = first;
        bank.Patches[0].Ensemble() = ensemble;
        for (int slot = 1; slot < PatchCount; ++slot)
            bank.Patches[slot].Registration() = std::uint8_t((slot + name.size() * 13) % 128);
        ::WriteBank(bank, Banks.filePath(name));
    }

    // Home holds what the tool itself keeps, Banks what it is told to index, so files written to
    // Home never turn up as library patches.
    QTemporaryDir Home;
    QTemporaryDir Banks;
};

TEST_F(LibraryCommandTest, AddListAndDuplicatesShareOneIndex) {
    WriteBank("ensemble.cvb", "Chorus Pad", 1);
    WriteBank("copy.syx", "A dump holds no name", 1);

    const Result added = Run({"add", Banks.path()});
    EXPECT_EQ(added.ExitCode, 0) << added.Err.toStdString();
    EXPECT_EQ(added.Lines, QStringList{"library: 2 files, 24 patches"});

    // Both terms must hold, and the word ignores case: A1 of the copy has the same ensemble, but
    // its name is just A1.
    const Result found = Run({"list", "chorus", "Ensemble=Strings+Chorus"});
    EXPECT_EQ(found.ExitCode, 0);
    EXPECT_EQ(found.Lines, QStringList{Banks.filePath("ensemble.cvb") + "\tA1\tChorus Pad\t"});

    // No bank here sets Octave, and a query without a match exits 1 and prints nothing.
    const Result none = Run({"list", "Octave=8va"});
    EXPECT_EQ(none.ExitCode, 1);
    EXPECT_TRUE(none.Lines.isEmpty());

    // The two names differ, so duplicates are judged by sound alone.
    const Result duplicates = Run({"duplicates"});
    EXPECT_EQ(duplicates.ExitCode, 0);
    EXPECT_EQ(duplicates.Lines,
              QStringList({Banks.filePath("copy.syx") + "\tA1\tA1\t",
                           Banks.filePath("ensemble.cvb") + "\tA1\tChorus Pad\t"}));
}

// The text copy of the folders cannot be written (a folder stands in its place), so the add
// fails: the message names that file once, and the list keeps only the first folder.
TEST_F(LibraryCommandTest, AFailedAddLeavesTheFolderListAsItWas) {
    WriteBank("first.cvb", "First", 0);
    ASSERT_EQ(Run({"add", Banks.path()}).ExitCode, 0);
    QTemporaryDir other;
    XSynthesizer bank;
    bank.Patches[0].Name = "Second";
    ::WriteBank(bank, other.filePath("second.cvb"));
    // The first add must have created this file, or the remove below fails and ends the test.
    const QString kept = Home.filePath("data/Corvanel/library-user.txt");
    ASSERT_TRUE(QFile::remove(kept));
    ASSERT_TRUE(QDir().mkpath(kept));

    const Result failed = Run({"add", other.path()});
    EXPECT_EQ(failed.ExitCode, 2);
    EXPECT_EQ(failed.Err.count(kept), 1) << failed.Err.toStdString();

    // With the obstacle gone, list shows what the failed add left behind: 12 rows, the one bank of
    // the first folder.
    ASSERT_TRUE(QDir(kept).removeRecursively());
    const Result listed = Run({"list"});
    EXPECT_EQ(listed.ExitCode, 0);
    EXPECT_EQ(listed.Lines.size(), 12) << listed.Lines.join('\n').toStdString();
    EXPECT_TRUE(listed.Lines.filter("second.cvb").isEmpty());
}

// A bank from the first twelve that a query finds, in list's order; the ten nearest sounds to
// a patch, itself first, then its copy, then one row changed, with the rows that differ named.
TEST_F(LibraryCommandTest, BankWritesWhatTheQueryFindsAndSimilarListsTheNearestFirst) {
    WriteBank("ensemble.cvb", "Chorus Pad", 1);
    WriteBank("copy.syx", "A dump holds no name", 1);
    // A1 is the target sound with Tone 5 in place of 0; Reverb 100 sets the other slots of this
    // bank apart from it.
    XSynthesizer near;
    near.Patches[0].Name = "Chorus Pad Brighter";
    near.Patches[0].Ensemble() = 1;
    near.Patches[0].Tone() = 5;
    for (int slot = 1; slot < PatchCount; ++slot)
        near.Patches[slot].Reverb() = 100;
    ::WriteBank(near, Banks.filePath("near.cvb"));
    ASSERT_EQ(Run({"add", Banks.path()}).ExitCode, 0);

    const QString target = Home.filePath("chosen.cvb"); // outside the library's folder
    // The last argument is the file to write, the ones before it are the query. Each row printed
    // is the new slot followed by the row list would give.
    const Result bank = Run({"bank", "chorus", "Ensemble=Strings+Chorus", target});
    EXPECT_EQ(bank.ExitCode, 0) << bank.Err.toStdString();
    EXPECT_EQ(bank.Lines,
              QStringList({"A1\t" + Banks.filePath("ensemble.cvb") + "\tA1\tChorus Pad\t",
                           "A2\t" + Banks.filePath("near.cvb") + "\tA1\tChorus Pad Brighter\t"}));
    XSynthesizer written;
    ReadBank(written, target, 0);
    EXPECT_EQ(written.Patches[0].Name, "Chorus Pad");
    EXPECT_EQ(written.Patches[1].Tone(), 5);
    EXPECT_EQ(written.Patches[2].Name, "A3") << "the rest at their defaults";
    // A query that finds nothing must not leave an empty bank behind.
    const Result none = Run({"bank", "Octave=8va", Home.filePath("none.cvb")});
    EXPECT_EQ(none.ExitCode, 1);
    EXPECT_FALSE(QFile::exists(Home.filePath("none.cvb")));

    const Result similar = Run({"similar", Banks.filePath("ensemble.cvb") + ":a1"});
    EXPECT_EQ(similar.ExitCode, 0) << similar.Err.toStdString();
    // The library holds 3 x 12 = 36 patches, so the list is cut at ten.
    ASSERT_EQ(similar.Lines.size(), 10);
    // Both first rows have distance 0.00. The patch asked for still leads, although copy.syx comes
    // before ensemble.cvb by name.
    EXPECT_EQ(similar.Lines[0], Banks.filePath("ensemble.cvb") + "\tA1\tChorus Pad\t\t0.00\t");
    EXPECT_EQ(similar.Lines[1], Banks.filePath("copy.syx") + "\tA1\tA1\t\t0.00\t");
    EXPECT_EQ(similar.Lines[2],
              Banks.filePath("near.cvb") +
                  QString::fromUtf8("\tA1\tChorus Pad Brighter\t\t0.04\tTone 0→5"));
}

// The installed rules name a category by default; the user's own file replaces them, and a
// line it cannot read is named on standard error.
TEST_F(LibraryCommandTest, ListFindsCategoriesFromTheRulesFile) {
    // Three slots with Reverb 100 match the installed hall rule; A4 has only its Tone changed, for
    // the user's rule below.
    XSynthesizer bank;
    for (int slot = 0; slot < 3; ++slot)
        bank.Patches[slot].Reverb() = 100;
    bank.Patches[3].Tone() = 5;
    ::WriteBank(bank, Banks.filePath("hall.cvb"));
    ASSERT_EQ(Run({"add", Banks.path()}).ExitCode, 0);
    EXPECT_EQ(Run({"list", "category=hall"}).Lines.size(), 3);

    QDir().mkpath(Home.filePath("config/Corvanel"));
    QFile rules(Home.filePath("config/Corvanel/categories.txt"));
    ASSERT_TRUE(rules.open(QIODevice::WriteOnly));
    rules.write("Mine: Tone = 5\nnot a rule\n");
    rules.close();
    // The folder is not added again, so new rules take effect on patches already indexed. The good
    // first line works in spite of the bad second one.
    const Result mine = Run({"list", "category=Mine"});
    EXPECT_EQ(mine.Lines, QStringList{Banks.filePath("hall.cvb") + "\tA4\tA4\t"});
    EXPECT_TRUE(mine.Err.contains("categories.txt line 2: expected")) << mine.Err.toStdString();
    // The hall rule is gone, which shows that the two rule files are not merged.
    EXPECT_EQ(Run({"list", "category=hall"}).ExitCode, 1);
}

// Covers missing arguments, surplus ones, a missing folder, an output name that is no bank format
// and a patch given without its slot. These exit 2, to tell them from the 1 of an empty result.
TEST_F(LibraryCommandTest, UsageAndFolderErrorsExitTwo) {
    for (const QStringList& arguments :
         {QStringList{}, QStringList{"add"}, QStringList{"add", Banks.filePath("missing")},
          QStringList{"duplicates", "extra"}, QStringList{"remove"}, QStringList{"bank"},
          QStringList{"bank", "x", "out.txt"}, QStringList{"similar"},
          QStringList{"similar", Banks.filePath("ensemble.cvb")}}) {
        const Result result = Run(arguments);
        EXPECT_EQ(result.ExitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(result.Err.startsWith("corvanel-tool: ")) << result.Err.toStdString();
    }
}

} // namespace
