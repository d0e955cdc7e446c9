/*
 * Runs corvanel-tool as a separate process on files in a temporary folder and checks the exit
 * code, both output streams and what became of the files. Results are read back through the model
 * rather than through the tool, so that a mistake in the tool's reading cannot hide one in its
 * writing. Commands that must fail are put between two snapshots of the folder, which have to be
 * equal. For show and convert, exit code 1 reports trouble with a bank's content and 2 a usage or
 * file error; diff uses 1 for a difference and 2 for any of the errors tried here.
 */
#include "model/SoundDump.h"
#include "model/XSynthesizer.h"
#include "util/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// ExitCode stays -1 when Run sees the tool crash, a value that no test expects.
struct ToolRun {
    int ExitCode = -1;
    QString Out;
    QString Err;
};

// The fixture gives each test a folder of its own with fresh copies of the three sample files, so
// a test may overwrite them without affecting the next.
class ToolTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so tests can rely on the three
    // samples being present.
    void SetUp() override {
        ASSERT_TRUE(Folder.isValid());
        for (const char* name : {"small.cvb", "bad-checksum.syx", "edit-buffer.syx"})
            ASSERT_TRUE(
                QFile::copy(QStringLiteral(CORVANEL_TEST_DATA "/tool/") + name, PathOf(name)));
    }

    QString PathOf(const QString& name) const { return Folder.filePath(name); }

    // The file is opened without text translation, so the \r\n in the test banks reaches the disk
    // as written. A failed ASSERT leaves this helper only; the calling test goes on, but is marked
    // as failed.
    void Write(const QString& name, const QByteArray& content) const {
        QFile file(PathOf(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(content), content.size());
    }

    // The tool starts inside the folder, so tests can pass bare file names and expect the same
    // bare names in messages. The limit of 30 seconds turns a tool that hangs on its input into a
    // failed test.
    ToolRun Run(const QStringList& arguments) const {
        QProcess tool;
        tool.setWorkingDirectory(Folder.path());
        tool.start(QStringLiteral(CORVANEL_BINARY_DIR "/tools/corvanel-tool"), arguments);
        EXPECT_TRUE(tool.waitForFinished(30000)) << arguments.join(' ').toStdString();
        // QProcess gives a meaningful exit code only after a normal exit, hence the check before
        // it is read.
        return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1,
                QString::fromUtf8(tool.readAllStandardOutput()),
                QString::fromUtf8(tool.readAllStandardError())};
    }

    // The tool run by the shell, so that arguments can be bytes that are not UTF-8, which
    // QProcess cannot pass; $T is the tool, and printf spells the names.
    ToolRun RunInShell(const QString& commandLine) const {
        QProcess shell;
        shell.setWorkingDirectory(Folder.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The path travels in a variable, so command lines can quote it as "$T" whatever
        // characters the build folder has in its name.
        environment.insert("T", CORVANEL_BINARY_DIR "/tools/corvanel-tool");
        shell.setProcessEnvironment(environment);
        shell.start("/bin/sh", {"-c", commandLine});
        EXPECT_TRUE(shell.waitForFinished(30000)) << commandLine.toStdString();
        return {shell.exitCode(), QString::fromUtf8(shell.readAllStandardOutput()),
                QString::fromUtf8(shell.readAllStandardError())};
    }

    // The names in the folder as the system has them, byte for byte.
    std::set<QByteArray> RawNames() const {
        // Uses readdir because QDir would turn the names into QString, where bytes that are not
        // UTF-8 are lost.
        std::set<QByteArray> names;
        DIR* listing = opendir(QFile::encodeName(Folder.path()).constData());
        while (const dirent* entry = readdir(listing)) {
            // Keeps regular files, which leaves out "." and ".." as well as subfolders.
            if (entry->d_type == DT_REG)
                names.insert(entry->d_name);
        }
        closedir(listing);
        return names;
    }

    // Every file of the folder with its content, to show that a failed run changed nothing.
    QMap<QString, QByteArray> Snapshot() const {
        // Looks at the top folder alone. A test that needs a FIFO or a device must put it in a
        // subfolder, or reading its content here could block or never end.
        QMap<QString, QByteArray> files;
        for (const QString& name : QDir(Folder.path()).entryList(QDir::Files))
            files.insert(name, ReadFileBytes(PathOf(name)));
        return files;
    }

    // Reads a bank in either format through the model; the caller owns the result. The full path
    // is needed since the test process does not run inside the folder.
    std::unique_ptr<XSynthesizer> Load(const QString& name) const {
        auto synthesizer = std::make_unique<XSynthesizer>();
        synthesizer->PatchFile = PathOf(name);
        synthesizer->LoadBank();
        return synthesizer;
    }

    QTemporaryDir Folder;
};

// Compares the sound values only. Names are checked separately, because a System Exclusive dump
// does not carry them.
bool SameBytes(const XPatch& left, const XPatch& right) {
    return left.Data == right.Data;
}

} // namespace

TEST_F(ToolTest, ShowRawPrintsAHeaderOfBankKeysAndOneLinePerSlot) {
    const ToolRun result = Run({"show", "--raw", "small.cvb"});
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

TEST_F(ToolTest, ShowNamesEntriesAndSwitchesWithThePatchNameFirstWithin100Columns) {
    // A4 gets a value unlike the default in four places, while A1 is left alone to show the
    // defaults.
    XSynthesizer odd;
    odd.Patches[3].Name = QStringLiteral("Odd");
    odd.Patches[3].EnsembleOn() = 0;
    odd.Patches[3].Envelope() = 0;
    odd.Patches[3].Split() = 2;
    odd.Patches[3].Octave() = 9; // no entry of the list: clamped to the last
    odd.PatchFile = PathOf("odd.cvb");
    // SaveBank stores the 9 as it is, so it is the tool that meets it on reading, clamps it and
    // reports it.
    odd.SaveBank();

    // The bank is still shown in full; exit code 1 and the message tell that a value was changed
    // on the way in.
    const ToolRun result = Run({"show", "odd.cvb"});
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_EQ(result.Err,
              "corvanel-tool: odd.cvb: Clamped to the range: A4 Strings.Octave=9 to 2.\n");
    const QStringList lines = result.Out.split('\n');
    for (const QString& line : lines)
        EXPECT_LE(line.size(), 100) << line.toStdString();
    // A patch takes 11 lines: its slot and name, then ten lines of values in two columns.
    const QStringList a1 = lines.mid(0, 11);
    EXPECT_EQ(a1.join('\n'),
              "A1  A1\n"
              "    Strings  Ensemble      on                    Registration  0\n"
              "             Octave        Base                  Ensemble      Strings+Chorus\n"
              "             Crescendo     32                    Release       64\n"
              "             Balance       0\n"
              "    Solo     Tone          0                     Tremolo       0\n"
              "             Split         Layer                 SplitKey      60\n"
              "             Envelope      Attack-Sustain-Decay  Attack        0\n"
              "             Decay         64\n"
              "    Effects  Animate       0                     Phaser        0\n"
              "             Reverb        0");
    // The block is looked up by its heading, and the offsets below count from there. indexOf gives
    // -1 when the heading is missing, so the check must come before any indexing.
    const qsizetype a4 = lines.indexOf("A4  Odd");
    ASSERT_GT(a4, 0);
    // Two rows bear the label Ensemble: this one is the on/off switch EnsembleOn, the one on the
    // next line the choice of effect, which keeps its value while the switch is off.
    EXPECT_EQ(lines[a4 + 1], "    Strings  Ensemble      off                   Registration  0");
    // Octave 9 was clamped to 2, whose entry is 8va.
    EXPECT_EQ(lines[a4 + 2],
              "             Octave        8va                   Ensemble      Strings+Chorus");
    EXPECT_EQ(lines[a4 + 6], "             Split         High                  SplitKey      60");
    EXPECT_EQ(lines[a4 + 7], "             Envelope      Attack-Release        Attack        0");
}

TEST_F(ToolTest, ABankSurvivesConversionThroughSystemExclusiveWithoutItsNames) {
    // tidy.cvb goes from bank to bank, while back.cvb takes the way through two System Exclusive
    // files, so the two show what each route keeps.
    ASSERT_EQ(Run({"convert", "small.cvb", "tidy.cvb"}).ExitCode, 0);
    ASSERT_EQ(Run({"convert", "small.cvb", "bank.syx", "--device-id", "5"}).ExitCode, 0);
    ASSERT_EQ(Run({"convert", "bank.syx", "again.syx", "--device-id", "5"}).ExitCode, 0);
    ASSERT_EQ(Run({"convert", "again.syx", "back.cvb"}).ExitCode, 0);

    const QByteArray dumps = ReadFileBytes(PathOf("bank.syx"));
    // 12 patches of 32 bytes each make 384, with nothing between the dumps.
    ASSERT_EQ(dumps.size(), 384);
    // The device number is the fourth byte of a dump.
    EXPECT_EQ(dumps[3], 5);
    // Reading dumps and writing them again with the same device number gives the same bytes.
    EXPECT_EQ(ReadFileBytes(PathOf("again.syx")), dumps);
    EXPECT_TRUE(ReadFileBytes(PathOf("tidy.cvb")).startsWith("[Engine]\r\nVersion=0.9.0\r\n"));

    const auto original = Load("small.cvb");
    const auto tidy = Load("tidy.cvb");
    const auto back = Load("back.cvb");
    for (int index = 0; index < PatchCount; ++index) {
        EXPECT_EQ(tidy->Patches[index].Name, original->Patches[index].Name);
        // The names do not survive the dumps: "Warm Pad" in A1 comes back as the default "A1".
        EXPECT_EQ(back->Patches[index].Name, SlotName(index));
        EXPECT_TRUE(SameBytes(tidy->Patches[index], original->Patches[index])) << index;
        EXPECT_TRUE(SameBytes(back->Patches[index], original->Patches[index])) << index;
    }
}

// An edit buffer dump does not say which slot it belongs to, so --current supplies one. Slots run
// four to a letter and may be given in lower case: b2 is index 4 + 1 = 5.
TEST_F(ToolTest, EditBufferDumpsLandInTheSlotGivenByCurrent) {
    ASSERT_EQ(Run({"convert", "edit-buffer.syx", "current.cvb", "--current", "b2"}).ExitCode, 0);
    const auto bank = Load("current.cvb");
    EXPECT_EQ(bank->Patches[5].Tone(), 77);
    EXPECT_EQ(bank->Patches[0].Tone(), 0);

    // Without the option the dump goes to the first slot, A1.
    ASSERT_EQ(Run({"convert", "edit-buffer.syx", "default.cvb"}).ExitCode, 0);
    EXPECT_EQ(Load("default.cvb")->Patches[0].Tone(), 77);
}

TEST_F(ToolTest, AnImportStoppedByABadDumpLeavesTheOutputAsItWasAndExits1) {
    // The comment line would be lost if the tool loaded and saved this file, so equal content
    // proves that it was not rewritten.
    Write("kept.cvb", "[Engine]\r\n; hand-made, must survive\r\n");
    const QMap<QString, QByteArray> before = Snapshot();
    // One output exists and one does not: the first must keep its content, the second must not be
    // created.
    for (const char* out : {"kept.cvb", "missing.syx"}) {
        const ToolRun result = Run({"convert", "bad-checksum.syx", out});
        EXPECT_EQ(result.ExitCode, 1) << out;
        EXPECT_TRUE(
            result.Err.startsWith("corvanel-tool: bad-checksum.syx: Invalid Checksum: A2; " +
                                  QString(out) + " is left as it was"))
            << result.Err.toStdString();
        EXPECT_TRUE(result.Err.contains("--keep-partial"));
    }
    EXPECT_EQ(Snapshot(), before);

    // --keep-partial allows the write but does not turn the result into a success; the exit code
    // is still 1.
    const ToolRun kept = Run({"convert", "--keep-partial", "bad-checksum.syx", "kept.cvb"});
    EXPECT_EQ(kept.ExitCode, 1);
    EXPECT_EQ(kept.Err, "corvanel-tool: bad-checksum.syx: Invalid Checksum: A2; kept.cvb holds "
                        "the patches read before the stop\n");
    const auto bank = Load("kept.cvb");
    // Only A1 came before the bad checksum in A2; the slots checked after it hold the default Tone
    // 0.
    EXPECT_EQ(bank->Patches[0].Tone(), 11);
    EXPECT_EQ(bank->Patches[1].Tone(), 0);
    EXPECT_EQ(bank->Patches[2].Tone(), 0);

    const ToolRun shown = Run({"show", "--raw", "bad-checksum.syx"});
    EXPECT_EQ(shown.ExitCode, 1);
    EXPECT_EQ(shown.Err,
              "corvanel-tool: bad-checksum.syx: Invalid Checksum: A2 (the import stopped there)\n");
    // show prints the header and all 12 slots even though the import stopped at the second.
    EXPECT_EQ(shown.Out.split('\n', Qt::SkipEmptyParts).size(), 1 + PatchCount);
}

TEST_F(ToolTest, ASystemExclusiveFileWithoutAValidDumpIsNoBank) {
    const QByteArray dump = ReadFileBytes(PathOf("edit-buffer.syx")).mid(6);
    Write("empty.syx", {});
    // The length is passed because the text holds a zero byte, at which a plain string would end.
    // F0 opens and F7 closes a System Exclusive message, so there is a stray end and a complete
    // message that is no dump.
    Write("noise.syx", QByteArray("\x12\x34\xf7\x00\xff\xf0\x01\xf7 noise", 13));
    // 20 bytes and a closing F7 make 21, short of the 32 that a dump takes.
    Write("cut.syx", dump.left(20) + QByteArray(1, '\xf7'));
    Write("kept.cvb", "[Engine]\r\n");
    const QMap<QString, QByteArray> before = Snapshot();
    for (const char* name : {"empty.syx", "noise.syx", "cut.syx"}) {
        const QString expected =
            QStringLiteral("corvanel-tool: no sound dump found in %1\n").arg(name);
        const ToolRun shown = Run({"show", name});
        EXPECT_EQ(shown.ExitCode, 1) << name;
        EXPECT_EQ(shown.Out, QString()) << name;
        EXPECT_EQ(shown.Err, expected);
        // Not even --keep-partial writes here, neither over an existing bank nor to a new one,
        // since no patch was read that could be kept.
        for (const char* out : {"kept.cvb", "new.cvb"}) {
            const ToolRun converted = Run({"convert", "--keep-partial", name, out});
            EXPECT_EQ(converted.ExitCode, 1) << name;
            EXPECT_EQ(converted.Err, expected);
        }
    }
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(ToolTest, DiffPrintsOnlyWhatDiffersByNameAndValueAndExitsAsDiffDoes) {
    // The same bank without its names, for comparing across the two formats.
    ASSERT_EQ(Run({"convert", "small.cvb", "small.syx"}).ExitCode, 0);
    XSynthesizer other;
    other.PatchFile = PathOf("small.cvb");
    other.LoadBank();
    // Index 2 is A3. Changing a list entry and a switch shows that diff prints both by name, not
    // by number.
    other.Patches[2].Split() = 2;
    other.Patches[2].EnsembleOn() = 0;
    other.PatchFile = PathOf("other.cvb");
    other.SaveBank();

    struct Case {
        QStringList Arguments;
        int ExitCode;
        const char* Out;
    };
    // Given two slots, diff prints the bare names of the values; given two whole banks, it puts
    // the slot in front. The pair of B2 slots has equal sounds, but counts as different for the
    // name that the dump lost.
    const Case cases[] = {
        {{"small.cvb", "small.cvb"}, 0, ""},
        {{"small.cvb:B2", "small.syx:b2"}, 1, "Name: \"Bright\" -> \"B2\"\n"},
        {{"small.cvb:A1", "small.cvb:B2"},
         1,
         "Name: \"Warm Pad\" -> \"Bright\"\nStrings.Octave: Base -> 8va\nSolo.Tone: 16 -> 0\n"
         "Effects.Reverb: 0 -> 100\n"},
        {{"small.cvb", "other.cvb"},
         1,
         "A3 Strings.EnsembleOn: on -> off\nA3 Solo.Split: Layer -> High\n"},
        {{"small.cvb:A2", "edit-buffer.syx:A1"}, 1, "Name: \"A2\" -> \"A1\"\nSolo.Tone: 0 -> 77\n"},
    };
    for (const Case& each : cases) {
        const ToolRun result = Run(QStringList{"diff"} + each.Arguments);
        EXPECT_EQ(result.ExitCode, each.ExitCode) << each.Arguments.join(' ').toStdString();
        EXPECT_EQ(result.Out, each.Out) << each.Arguments.join(' ').toStdString();
        EXPECT_EQ(result.Err, QString());
    }

    Write("empty.syx", {});
    // A bank cannot be compared with a single slot, D1 lies past the last slot C4, and a file
    // without a complete import is refused. A bad checksum is an error here, so that 1 can keep
    // meaning "they differ".
    const QStringList errors[] = {
        {"small.cvb", "small.cvb:A1"},
        {"small.cvb", "missing.cvb"},
        {"small.cvb", "empty.syx"},
        {"small.cvb", "bad-checksum.syx"},
        {"small.cvb"},
        {"small.cvb:D1", "small.cvb:A1"},
    };
    for (const QStringList& arguments : errors) {
        const ToolRun result = Run(QStringList{"diff"} + arguments);
        EXPECT_EQ(result.ExitCode, 2) << arguments.join(' ').toStdString();
        // Nothing may be printed before the error is found, or a script could take the part for a
        // complete answer.
        EXPECT_EQ(result.Out, QString());
        EXPECT_TRUE(result.Err.startsWith("corvanel-tool: ")) << result.Err.toStdString();
        EXPECT_EQ(result.Err.count('\n'), 1) << result.Err.toStdString();
    }
}

// A bank that leaves patches out, or a value out of range, is read and shown, but told: show
// exits 1, and convert writes nothing unless asked to.
TEST_F(ToolTest, AFileReadInPartIsToldAndConvertedOnlyWithKeepPartial) {
    // One patch with a single value, itself out of range, brings out three messages at once: A2 to
    // C4 missing, A1 incomplete, and 999 clamped to 127.
    Write("partial.cvb", "[Patch00]\r\nName=Solo\r\nStrings.Registration=999\r\n");
    const QString told = "corvanel-tool: partial.cvb: Read with default values: A2 to C4 (not in "
                         "the file), A1 (cut short). Clamped to the range: A1 "
                         "Strings.Registration=999 to 127.";

    const ToolRun shown = Run({"show", "--raw", "partial.cvb"});
    EXPECT_EQ(shown.ExitCode, 1);
    EXPECT_EQ(shown.Err, told + "\n");
    EXPECT_TRUE(shown.Out.contains("\nA1\tSolo\t127\t")) << shown.Out.toStdString();

    // Without the option the same report is followed by what happened to the output, and no file
    // appears.
    const ToolRun refused = Run({"convert", "partial.cvb", "out.syx"});
    EXPECT_EQ(refused.ExitCode, 1);
    EXPECT_EQ(refused.Err,
              told + " out.syx is left as it was (--keep-partial writes it all the same).\n");
    EXPECT_FALSE(QFileInfo::exists(PathOf("out.syx")));

    // Unlike an import stopped by a bad checksum, this one exits 0 with --keep-partial: the whole
    // file was read and the gaps filled with defaults. The report is still printed.
    const ToolRun kept = Run({"convert", "partial.cvb", "out.syx", "--keep-partial"});
    EXPECT_EQ(kept.ExitCode, 0);
    EXPECT_EQ(kept.Err, told + "\n");
    // The output is a full bank of 12 dumps, not just the one patch present in the input.
    EXPECT_EQ(ReadFileBytes(PathOf("out.syx")).size(), PatchCount * DumpSize);

    // diff tells it too, and still compares.
    const ToolRun compared = Run({"diff", "partial.cvb:A1", "out.syx:A1"});
    EXPECT_EQ(compared.ExitCode, 1);
    // The clamped 127 was written to out.syx and partial.cvb is clamped again on reading, so only
    // the name differs.
    EXPECT_EQ(compared.Out, "Name: \"Solo\" -> \"A1\"\n");
    EXPECT_EQ(compared.Err, told + "\n");
}

TEST_F(ToolTest, UsageAndFileErrorsGiveOneLineNamingTheCauseAndChangeNoFile) {
    // Valid banks as outputs, so that a command which wrote before it noticed its error would
    // change their content and show up in the second snapshot.
    ASSERT_EQ(Run({"convert", "small.cvb", "keep.cvb"}).ExitCode, 0);
    ASSERT_EQ(Run({"convert", "small.cvb", "keep.syx"}).ExitCode, 0);
    QFile notes(PathOf("notes.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();
    // A folder with a bank's extension gets past the check of the name and has to be caught when
    // it is opened.
    ASSERT_TRUE(QDir(Folder.path()).mkdir("folder.cvb"));
    // A FIFO and an endless device, which a reader would wait on or read for ever.
    ASSERT_TRUE(QDir(Folder.path()).mkdir("special"));
    ASSERT_EQ(mkfifo(QFile::encodeName(PathOf("special/fifo.cvb")).constData(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", QFile::encodeName(PathOf("special/zero.syx")).constData()), 0);
    // Taken after the files above are made, so that any later difference comes from the tool.
    const QMap<QString, QByteArray> before = Snapshot();

    // Named is a piece of text that must appear in the message, enough to show that it names the
    // real cause.
    struct Case {
        QStringList Arguments;
        const char* Named;
    };
    // The cases cover unknown commands and options, options without a value or given twice, values
    // out of range, wrong numbers of arguments, and paths that cannot be read or written. After
    // "--" even "--keep-partial" is a file name, which is why the message quotes it.
    const Case cases[] = {
        {{"frob", "small.cvb"}, "frob"},
        {{"show"}, "show"},
        {{"show", "small.cvb", "--current", "A1"}, "--current"},
        {{"--frob"}, "--frob"},
        {{"diff", "small.cvb", "keep.cvb", "-x"}, "-x"},
        {{"convert", "small.cvb", "--", "--keep-partial"}, "\"--keep-partial\""},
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
        {{"show", "special/fifo.cvb"}, "special/fifo.cvb\". It is a FIFO"},
        {{"convert", "special/zero.syx", "keep.cvb"}, "special/zero.syx\". It is a character"},
        {{"diff", "small.cvb", "special/fifo.cvb"}, "special/fifo.cvb"},
        {{"convert", "special/fifo.cvb", "keep.cvb", "--keep-partial"}, "FIFO"},
        {{"show", "--raw", "--raw", "small.cvb"}, "--raw is given twice"},
        {{"ports", "extra"}, "ports takes no arguments"},
        {{"diff", "small.cvb:Z9", "small.cvb:A1"}, "\"Z9\" in small.cvb:Z9 is not a slot"},
    };
    for (const Case& testCase : cases) {
        const QString call = testCase.Arguments.join(' ');
        const ToolRun result = Run(testCase.Arguments);
        EXPECT_EQ(result.ExitCode, 2) << call.toStdString();
        EXPECT_EQ(result.Out, QString()) << call.toStdString();
        // One line that starts with the tool's name and ends with a line break, so no usage text
        // may follow it.
        EXPECT_TRUE(result.Err.startsWith("corvanel-tool: ") && result.Err.endsWith('\n') &&
                    result.Err.count('\n') == 1)
            << call.toStdString() << ": " << result.Err.toStdString();
        EXPECT_TRUE(result.Err.contains(QLatin1String(testCase.Named)))
            << call.toStdString() << ": " << result.Err.toStdString();
    }
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(ToolTest, HelpAndVersionPrintAndNoArgumentsIsAnError) {
    const ToolRun help = Run({"--help"});
    EXPECT_EQ(help.ExitCode, 0);
    // Pieces of the help rather than its full text, so that the wording around them can change.
    for (const char* usage :
         {"corvanel-tool show [--raw] FILE",
          "corvanel-tool convert IN OUT [--current SLOT] [--device-id N] [--keep-partial]",
          "corvanel-tool diff A B", "corvanel-tool ports", "corvanel-tool --version"})
        EXPECT_TRUE(help.Out.contains(usage)) << usage;

    const ToolRun version = Run({"--version"});
    EXPECT_EQ(version.ExitCode, 0);
    // The tool's own version comes first and the libraries follow on lines of their own; the
    // numbers of those depend on the system, so they are not compared.
    EXPECT_TRUE(version.Out.startsWith("corvanel-tool (Corvanel Editor) 0.9.0\nQt "))
        << version.Out.toStdString();
    EXPECT_TRUE(version.Out.contains("\nRtMidi ")) << version.Out.toStdString();

    // The same usage text goes to standard error when it was not asked for, with the exit code of
    // an error.
    const ToolRun bare = Run({});
    EXPECT_EQ(bare.ExitCode, 2);
    EXPECT_TRUE(bare.Err.contains("corvanel-tool show [--raw] FILE"));
}

TEST_F(ToolTest, AFileNameAfterADoubleDashMayStartWithADash) {
    const ToolRun result = Run({"convert", "--", "small.cvb", "-dash.syx"});
    EXPECT_EQ(result.ExitCode, 0) << result.Err.toStdString();
    EXPECT_EQ(ReadFileBytes(PathOf("-dash.syx")).size(), 384);
    // Without the "--" the name would be taken for an option. Exit code 1 rather than 2 shows that
    // both files were read: they differ in the names that the dumps lack.
    EXPECT_EQ(Run({"diff", "--", "-dash.syx", "small.cvb"}).ExitCode, 1);
}

TEST_F(ToolTest, NamesThatAreNotUtf8NameExactlyTheFilesTheyName) {
    const QByteArray bank = ReadFileBytes(PathOf("small.cvb"));
    // The single byte E9 followed by a dot is not valid UTF-8, so the path is built from bytes and
    // the file is made with open instead of QFile.
    const QByteArray latin = QFile::encodeName(Folder.path()) + "/caf\xe9.cvb";
    const int file = open(latin.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(file, 0);
    ASSERT_EQ(write(file, bank.constData(), bank.size()), bank.size());
    close(file);

    // printf reads \351 as octal: 3 x 64 + 5 x 8 + 1 = 233, which is the byte E9.
    const ToolRun shown = RunInShell("\"$T\" show \"$(printf 'caf\\351.cvb')\"");
    EXPECT_EQ(shown.ExitCode, 0) << shown.Err.toStdString();
    EXPECT_TRUE(shown.Out.startsWith("A1  Warm Pad\n"));

    // The shell goes on to diff only if convert exits 0. The final 1 is then diff's, and its
    // output shows that both names led to the right files, even with a slot after them.
    const ToolRun converted =
        RunInShell("\"$T\" convert \"$(printf 'caf\\351.cvb')\" \"$(printf 'out\\351.syx')\" && "
                   "\"$T\" diff \"$(printf 'caf\\351.cvb')\":B2 \"$(printf 'out\\351.syx')\":B2");
    EXPECT_EQ(converted.ExitCode, 1) << converted.Err.toStdString();
    EXPECT_EQ(converted.Out, "Name: \"Bright\" -> \"B2\"\n");
    // Comparing raw bytes shows that the output was created under exactly the name given, not
    // under one with a replacement character.
    EXPECT_EQ(RawNames(), (std::set<QByteArray>{"small.cvb", "bad-checksum.syx", "edit-buffer.syx",
                                                "caf\xe9.cvb", "out\xe9.syx"}));

    // A byte that cannot be shown as text is printed as \xE9, so the message still tells exactly
    // which file was meant.
    const ToolRun missing = RunInShell("\"$T\" show \"$(printf 'nope\\351.cvb')\"");
    EXPECT_EQ(missing.ExitCode, 2);
    EXPECT_EQ(missing.Err, "corvanel-tool: Cannot open file \"nope\\xE9.cvb\". No such file.\n");

    // QTemporaryDir cannot spell these names either.
    for (const QByteArray& name : {QByteArray("caf\xe9.cvb"), QByteArray("out\xe9.syx")})
        unlink((QFile::encodeName(Folder.path()) + '/' + name).constData());
}
