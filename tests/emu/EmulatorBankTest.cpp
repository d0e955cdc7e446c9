/*
 * Checks how the emulator's memories come in from bank files and go out to them, with the editor's
 * own model as the other side. XSynthesizer writes the bank that the emulator loads and reads back
 * what SaveBank writes, so a slip in either format shows up as differing patch bytes.
 * CheckSaveTarget and SaveMemories are tried on paths that can and cannot be written. Every test
 * works in its own QTemporaryDir, which goes with its contents when the test ends. Where MIDI
 * input is needed, EmulatorRig::Receive hands it to the emulator directly.
 */
#include "EmulatorRig.h"
#include "corvanel-emu/SaveTarget.h"
#include "model/SoundDump.h"
#include "model/SysExFile.h"
#include "util/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Patches are compared by their stored bytes alone; Name is a separate member and stays out of it.
std::vector<std::uint8_t> BytesOf(const XPatch& patch) {
    return {patch.Data.begin(), patch.Data.end()};
}

} // namespace

// Registration is 0 in a default patch, so finding 42 in the edit buffer shows that loading a bank
// also copies A1 there.
TEST(EmuBank, StartsFromABankFileWithA1InTheEditBuffer) {
    QTemporaryDir folder;
    XSynthesizer source;
    source.Patches[0].Registration() = 42;
    source.Patches[7].Reverb() = 17;
    source.Patches[7].Name = "Warm Pad";
    source.PatchFile = folder.filePath("start.cvb");
    source.SaveBank();

    EmulatorRig rig;
    rig.Emulator.LoadBank(source.PatchFile);
    EXPECT_EQ(rig.Emulator.Memory(7).Reverb(), 17);
    EXPECT_EQ(rig.Emulator.Memory(7).Name, "Warm Pad");
    EXPECT_EQ(rig.Emulator.EditBuffer().Registration(), 42);
}

TEST(EmuBank, SavesWhatItReceivedInEitherFormat) {
    QTemporaryDir folder;
    EmulatorRig rig({.DeviceID = 3});
    XPatch sent;
    ResetPatch(sent, 11);
    sent.Phaser() = 77;
    // The dump must carry device number 3, the rig's own, or it would be ignored and A default
    // patch would be saved as C4.
    rig.Receive(BuildDump(sent, 11, 3));
    rig.Receive({0xB0, 70, 55}); // the edit buffer is not a memory and is not saved

    rig.Emulator.SaveBank(folder.filePath("out.cvb"));
    XSynthesizer fromBankFile;
    fromBankFile.PatchFile = folder.filePath("out.cvb");
    fromBankFile.LoadBank();
    EXPECT_EQ(BytesOf(fromBankFile.Patches[11]), BytesOf(sent));
    // The control change set Registration to 55 in the edit buffer, yet A1 is saved with its
    // default 0.
    EXPECT_EQ(fromBankFile.Patches[0].Registration(), 0);

    rig.Emulator.SaveBank(folder.filePath("out.syx"));
    const QByteArray dumps = ReadFileBytes(folder.filePath("out.syx"));
    // Fatal on purpose: a short or empty file would make the index below run past the end.
    ASSERT_EQ(dumps.size(), DumpSize * PatchCount);
    EXPECT_EQ(static_cast<std::uint8_t>(dumps[3]), 3); // written with its own device number
    XSynthesizer fromSysEx;
    EXPECT_EQ(ImportSysEx(fromSysEx, dumps, 0).Imported, PatchCount);
    EXPECT_EQ(BytesOf(fromSysEx.Patches[11]), BytesOf(sent));
}

TEST(EmuBank, UnusableBankFilesRaiseAndLeaveTheMemoriesAlone) {
    QTemporaryDir folder;
    XPatch changed;
    ResetPatch(changed, 1);
    changed.Phaser() = 9;
    XMessage dumps = BuildDump(changed, 1, 0);
    XMessage broken = BuildDump(changed, 2, 0);
    // Flipping the lowest bit keeps the byte's top bit as it was, so the message is still framed
    // as System Exclusive and fails on its content. The good dump for A2 stands before it in the
    // file.
    broken[30] ^= 0x01;
    dumps.insert(dumps.end(), broken.begin(), broken.end());
    WriteFileBytes(folder.filePath("broken.syx"),
                   QByteArray(reinterpret_cast<const char*>(dumps.data()), dumps.size()));

    for (const char* name : {"missing.cvb", "broken.syx", "bank.txt"}) {
        EmulatorRig rig;
        EXPECT_THROW(rig.Emulator.LoadBank(folder.filePath(name)), std::runtime_error) << name;
        // A2 still has Phaser 0, not the 9 of the good first dump, so a file is checked to its end
        // before a memory changes.
        EXPECT_EQ(rig.Emulator.Memory(1).Phaser(), 0) << name;
    }
}

// A bank read in part is taken, clamped, and what was made up is returned to be told.
TEST(EmuBank, ABankReadInPartIsTakenAndReported) {
    QTemporaryDir folder;
    WriteFileBytes(folder.filePath("part.cvb"), "[Patch01]\r\nSolo.Tone=300\r\n");
    EmulatorRig rig;
    const XReadReport report = rig.Emulator.LoadBank(folder.filePath("part.cvb"));
    // Section numbers count from zero, so Patch01 is A2. It holds one key only, hence "cut short",
    // and its 300 is lowered to 127, the top of the range.
    EXPECT_EQ(report.Text(), "Read with default values: A1, A3 to C4 (not in the file), A2 (cut "
                             "short). Clamped to the range: A2 Solo.Tone=300 to 127.");
    EXPECT_EQ(rig.Emulator.Memory(1).Tone(), 127);
}

TEST(EmuBank, ASavePathThatCannotBeWrittenIsRefusedBeforeTheSession) {
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkdir("folder.cvb"));
    WriteFileBytes(folder.filePath("notes.txt"), "x");
    WriteFileBytes(folder.filePath("kept.cvb"), "[Engine]\r\n");
    struct Case {
        QString Path;
        bool Usable;
    };
    const Case cases[] = {
        {folder.filePath("new.cvb"), true},
        {folder.filePath("kept.cvb"), true},
        {folder.filePath("folder.cvb"), false},
        {folder.filePath("missing/out.cvb"), false},
        {folder.filePath("notes.txt/out.cvb"), false},
        {QStringLiteral("/proc/corvanel-emu-test.syx"), false}, // read-only even for root
        {folder.filePath("fifo.cvb"), false}, // the final save would wait for a reader
    };
    // The listing at the end of this test does not show this FIFO or folder.cvb: QDir::Files
    // leaves out directories, and special files appear only with QDir::System.
    ASSERT_EQ(mkfifo(QFile::encodeName(folder.filePath("fifo.cvb")).constData(), 0600), 0);
    for (const Case& each : cases) {
        if (each.Usable) {
            EXPECT_NO_THROW(CheckSaveTarget(each.Path)) << each.Path.toStdString();
            continue;
        }
        // Caught by hand instead of with EXPECT_THROW because the message is checked too: it has
        // to name the refused path.
        try {
            CheckSaveTarget(each.Path);
            ADD_FAILURE() << each.Path.toStdString();
        } catch (const std::runtime_error& error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(each.Path)) << error.what();
        }
    }
    // The check leaves nothing behind and changes nothing.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"kept.cvb", "notes.txt"}));
    EXPECT_EQ(ReadFileBytes(folder.filePath("kept.cvb")), "[Engine]\r\n");
}

TEST(EmuBank, AFinalSaveThatFailsPutsTheMemoriesInTheTemporaryFolder) {
    QTemporaryDir folder;
    EmulatorRig rig;
    XPatch sent;
    ResetPatch(sent, 4);
    sent.Reverb() = 99;
    rig.Receive(BuildDump(sent, 4, 0));

    const XSaveOutcome written = SaveMemories(rig.Emulator, folder.filePath("end.syx"));
    EXPECT_EQ(written.SavedTo, folder.filePath("end.syx"));
    EXPECT_TRUE(written.Error.isEmpty());

    // The folder "gone" is never made, so this save fails and the memories go to a file in the
    // temporary folder. The outcome then carries both the error, naming the wanted path, and the
    // place where the data really is.
    const QString gone = folder.filePath("gone/end.syx");
    const XSaveOutcome refuge = SaveMemories(rig.Emulator, gone);
    EXPECT_TRUE(refuge.Error.contains(gone)) << refuge.Error.toStdString();
    EXPECT_TRUE(refuge.SavedTo.startsWith(QDir::tempPath() + "/corvanel-emu-"));
    EXPECT_TRUE(refuge.SavedTo.endsWith(".syx"));
    XSynthesizer saved;
    EXPECT_EQ(ImportSysEx(saved, ReadFileBytes(refuge.SavedTo), 0).Imported, PatchCount);
    EXPECT_EQ(saved.Patches[4].Reverb(), 99);
    // This file lies outside the QTemporaryDir, so nothing else here would delete it.
    QFile::remove(refuge.SavedTo);
}
