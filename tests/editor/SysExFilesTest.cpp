/*
 * Exports patches and banks through the editor's buttons, imports them again, and checks the
 * files, the dialog requests, the bank and the MIDI traffic. A test queues the path a dialog will
 * answer with, clicks the button, and then reads what the dialog was asked. SentSinceLast serves
 * as a cut: called before an action it drops earlier messages, so the next call returns only what
 * that action sent. Damaged, empty and missing files and a failed write show what an interrupted
 * transfer leaves behind.
 */
#include "TransferRig.h"
#include "model/SysExFile.h"
#include "support/FileSizeLimit.h"
#include "util/FileBytes.h"
#include "util/ProcessTexts.h"

#include <QDir>

namespace {

class SysExFilesTest : public TransferRig {
protected:
    QString Path(const QString& name) const { return Folder.filePath(name); }
    QString BankPath() const { return Path("bank.cvb"); }

    void Import(const QString& file) {
        // The answer has to be in place before the click, because the dialog is answered while
        // Click runs.
        Dialogs.OpenAnswers = {file};
        Click("Import Patch/Bank");
    }
    void Export(const QString& caption, const QString& file) {
        Dialogs.SaveAnswers = {file};
        Click(caption);
    }
};

void ExpectRequest(const TFileRequest& request, const QString& title, const QString& fileName) {
    EXPECT_EQ(request.Title, title);
    EXPECT_EQ(request.Filter, SysExFileFilter);
    EXPECT_EQ(request.DefaultExt, "syx");
    EXPECT_EQ(request.FileName, fileName);
}

// Dumps carry no names: an imported patch that the library does not know keeps the slot's name.
TEST_F(SysExFilesTest, AnExportedBankImportsBackByteForByteUnderTheNamesTheSlotsHad) {
    for (int index = 0; index < PatchCount; ++index) {
        for (int byte = 0; byte < PatchByteCount; ++byte)
            Patch(index).Data[byte] =
                std::uint8_t((index * 7 + byte * 3) % (BankKeyOfByte(byte).Max + 1));
        Patch(index).Name = "Ensemble " + QString::number(index);
    }
    std::vector<Bytes> exported;
    for (const XPatch& each : Form->Synthesizer().Patches)
        exported.push_back(PatchBytes(each));
    // A changed bank makes the import below ask about saving; the export must not ask.
    Form->Synthesizer().Modified = true;

    Export("Export Bank", Path("bank.syx"));

    ASSERT_EQ(Dialogs.SaveRequests.size(), 1u);
    ExpectRequest(Dialogs.SaveRequests[0], "Export Bank", Path("bank.syx"));
    EXPECT_EQ(ReadFileBytes(Path("bank.syx")).size(), PatchCount * DumpSize);
    EXPECT_TRUE(Dialogs.Questions.isEmpty());
    // Wipes the slots so that matching bytes can only come from the file. Resetting with 0 also
    // names every slot A1, which is the name expected after the import.
    for (XPatch& each : Form->Synthesizer().Patches)
        ResetPatch(each, 0);
    SentSinceLast();
    Dialogs.SaveChoices = {TSaveAnswer::No};

    Import(Path("bank.syx"));

    EXPECT_EQ(Dialogs.Questions, QStringList{"Do you want to save bank bank.cvb?"});
    ASSERT_EQ(Dialogs.OpenRequests.size(), 1u);
    ExpectRequest(Dialogs.OpenRequests[0], "Import Patch/Bank", Path("bank.syx"));
    for (int index = 0; index < PatchCount; ++index) {
        EXPECT_EQ(PatchBytes(Patch(index)), exported[index]) << index;
        EXPECT_EQ(Patch(index).Name, "A1");
    }
    EXPECT_TRUE(Modified());
    EXPECT_EQ(Title(), "*bank.cvb");
    // Twelve patches came in, yet only the current one goes out, to the edit buffer.
    EXPECT_EQ(SentSinceLast(), Messages{EditBufferDump(0)});
}

TEST_F(SysExFilesTest, AnExportedPatchLandsInTheSlotThatIsCurrentWhenItIsImported) {
    Patch(0).Phaser() = 55;
    Export("Export Patch", Path("one.syx"));
    ExpectRequest(Dialogs.SaveRequests.at(0), "Export Patch", Path("bank.syx"));
    const QByteArray file = ReadFileBytes(Path("one.syx"));
    ASSERT_EQ(file.size(), DumpSize);
    // The dump carries the edit buffer's number instead of a slot's, so the import has no slot of
    // its own to aim at and takes the current one.
    EXPECT_EQ(std::uint8_t(file[DumpNumberOffset]), EditBufferNumber);
    Slot(5).Click();
    SentSinceLast();

    Import(Path("one.syx"));

    EXPECT_EQ(PatchBytes(Patch(5)), PatchBytes(Patch(0)));
    EXPECT_EQ(Patch(5).Name, "Cellos");
    EXPECT_EQ(Patch(0).Name, "A1");
    EXPECT_EQ(SentSinceLast(), Messages{EditBufferDump(5)});
}

// After a checksum stop, and with nothing imported at all, the bank still counts as changed and
// the synthesizer gets the current patch.
TEST_F(SysExFilesTest, ImportEndsWithTheBankMarkedAndTheCurrentPatchSent) {
    XPatch second;
    ResetPatch(second, 1);
    second.Tone() = 33;
    Bytes stopping = BuildDump(second, 1, 0);
    Bytes bad = BuildDump(second, 2, 0);
    // One flipped bit is enough to break the checksum of the dump for A3.
    bad[30] ^= 0x01;
    stopping.insert(stopping.end(), bad.begin(), bad.end());
    // A valid dump behind the damaged one shows that the import stops there: A4 must keep tone 0,
    // while A2, read before it, keeps 33.
    const Bytes third = BuildDump(second, 3, 0);
    stopping.insert(stopping.end(), third.begin(), third.end());
    struct Case {
        QByteArray Content;
        QStringList Errors;
        // Also tells whether anything came in: 0 means the bank stays unmarked.
        int ToneOfA2;
    };
    const Case cases[] = {
        {QByteArray(), {}, 0},
        {QByteArray(reinterpret_cast<const char*>(stopping.data()), qsizetype(stopping.size())),
         {"Invalid Checksum: A3"},
         33},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.Errors.join("").toStdString());
        ResetPatch(Patch(1), 1);
        Form->Synthesizer().Modified = false;
        // The flag was set directly, so the title has to be brought in line before the import is
        // judged by it.
        Form->UpdateModifiedMarker();
        Dialogs.ErrorBoxes.clear();
        WriteFileBytes(Path("import.syx"), each.Content);
        SentSinceLast();

        Import(Path("import.syx"));

        EXPECT_EQ(Dialogs.ErrorBoxes, each.Errors);
        EXPECT_EQ(Patch(1).Tone(), each.ToneOfA2);
        EXPECT_EQ(Patch(2).Tone(), 0);
        EXPECT_EQ(Patch(3).Tone(), 0);
        // An import that brought nothing leaves the bank unmarked.
        EXPECT_EQ(Modified(), each.ToneOfA2 != 0);
        EXPECT_EQ(Title(), each.ToneOfA2 != 0 ? "*bank.cvb" : "bank.cvb");
        EXPECT_EQ(SentSinceLast(), Messages{EditBufferDump(0)});
    }
}

TEST_F(SysExFilesTest, TheProposedFileIsTheBankFileWithTheExtensionSyx) {
    // Only the last extension is replaced, so strings.old.cvb becomes strings.old.syx, and a dot
    // in a directory name does not count as one. An empty bank path leaves just the extension.
    const struct {
        QString PatchFile;
        QString Proposed;
    } cases[] = {
        {"/banks/strings.cvb", "/banks/strings.syx"},
        {"/banks/strings", "/banks/strings.syx"},
        {"/banks.old/strings", "/banks.old/strings.syx"},
        {"/banks/strings.old.cvb", "/banks/strings.old.syx"},
        {"strings.cvb", "strings.syx"},
        {"", ".syx"},
    };
    for (const auto& each : cases) {
        Form->Synthesizer().PatchFile = each.PatchFile;
        // No answers are queued here, so both dialogs end as cancelled but still record the name
        // they proposed.
        Click("Export Patch");
        Click("Import Patch/Bank");
        EXPECT_EQ(Dialogs.SaveRequests.back().FileName, each.Proposed)
            << each.PatchFile.toStdString();
        EXPECT_EQ(Dialogs.OpenRequests.back().FileName, each.Proposed)
            << each.PatchFile.toStdString();
    }
    // Every dialog was cancelled: nothing was written, imported or sent.
    EXPECT_EQ(QDir(Folder.path()).entryList(QDir::Files), QStringList{"bank.cvb"});
    EXPECT_FALSE(Modified());
    EXPECT_TRUE(SentSinceLast().empty());
}

TEST_F(SysExFilesTest, FileErrorsReachTheCallerAndLoseNothing) {
    Export("Export Patch", Path("kept.syx"));
    const QByteArray kept = ReadFileBytes(Path("kept.syx"));
    {
        // Room for two dumps lets the one-dump file exist but makes the twelve-dump bank fail. The
        // block ends the limit before the file is read back.
        FileSizeLimit fullDisk(DumpSize * 2);
        EXPECT_THROW(Export("Export Bank", Path("kept.syx")), std::runtime_error);
    }
    // The failed export aimed at an existing file, whose earlier content must survive whole.
    EXPECT_EQ(ReadFileBytes(Path("kept.syx")), kept);
    SentSinceLast();

    // Unlike an empty file, a missing one throws before the closing step, so the current patch is
    // not sent either.
    EXPECT_THROW(Import(Path("missing.syx")), std::runtime_error);

    EXPECT_FALSE(Modified());
    EXPECT_TRUE(SentSinceLast().empty());
}

} // namespace
