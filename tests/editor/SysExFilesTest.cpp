#include "TransferRig.h"
#include "editor/model/SysExFile.h"
#include "support/FileSizeLimit.h"
#include "util/FileBytes.h"
#include "util/ProcessTexts.h"

#include <QDir>

namespace {

class SysExFilesTest : public TransferRig {
protected:
    QString Path(const QString& Name) const { return Folder.filePath(Name); }
    QString BankPath() const { return Path("bank.cvb"); }

    void Import(const QString& File) {
        Dialogs.OpenAnswers = {File};
        Click("Import Patch/Bank");
    }
    void Export(const QString& Caption, const QString& File) {
        Dialogs.SaveAnswers = {File};
        Click(Caption);
    }
};

void ExpectRequest(const TFileRequest& Request, const QString& Title, const QString& FileName) {
    EXPECT_EQ(Request.Title, Title);
    EXPECT_EQ(Request.Filter, SysExFileFilter);
    EXPECT_EQ(Request.DefaultExt, "syx");
    EXPECT_EQ(Request.FileName, FileName);
}

TEST_F(SysExFilesTest, AnExportedBankImportsBackByteForByteUnderTheSlotNames) {
    for (int Index = 0; Index < PatchCount; ++Index) {
        for (int Byte = 0; Byte < PatchByteCount; ++Byte)
            Patch(Index).Bytes()[Byte] = std::uint8_t(Index * 7 + Byte * 3);
        Patch(Index).Name = "Ensemble " + QString::number(Index);
    }
    std::vector<Bytes> Exported;
    for (const XPatch& Each : Form->Synthesizer->Patches)
        Exported.push_back(PatchBytes(Each));
    Form->Synthesizer->Multi->Modified = true;

    Export("Export Bank", Path("bank.syx"));

    ASSERT_EQ(Dialogs.SaveRequests.size(), 1u);
    ExpectRequest(Dialogs.SaveRequests[0], "Export Bank", Path("bank.syx"));
    EXPECT_EQ(ReadFileBytes(Path("bank.syx")).size(), PatchCount * DumpSize);
    EXPECT_TRUE(Dialogs.Questions.isEmpty());
    for (XPatch& Each : Form->Synthesizer->Patches)
        ResetPatch(Each, 0);
    SentSinceLast();
    Dialogs.YesNoAnswers = {false};

    Import(Path("bank.syx"));

    EXPECT_EQ(Dialogs.Questions, QStringList{"Do you want to save bank bank.cvb?"});
    ASSERT_EQ(Dialogs.OpenRequests.size(), 1u);
    ExpectRequest(Dialogs.OpenRequests[0], "Import Patch/Bank", Path("bank.syx"));
    for (int Index = 0; Index < PatchCount; ++Index) {
        EXPECT_EQ(PatchBytes(Patch(Index)), Exported[Index]) << Index;
        EXPECT_EQ(Patch(Index).Name, SlotName(Index));
    }
    EXPECT_TRUE(Modified());
    EXPECT_EQ(Title(), "*bank.cvb");
    EXPECT_EQ(SentSinceLast(), Messages{EditBufferDump(0)});
}

TEST_F(SysExFilesTest, AnExportedPatchLandsInTheSlotThatIsCurrentWhenItIsImported) {
    Patch(0).Phaser = 55;
    Export("Export Patch", Path("one.syx"));
    ExpectRequest(Dialogs.SaveRequests.at(0), "Export Patch", Path("bank.syx"));
    const QByteArray File = ReadFileBytes(Path("one.syx"));
    ASSERT_EQ(File.size(), DumpSize);
    EXPECT_EQ(std::uint8_t(File[DumpNumberOffset]), EditBufferNumber);
    Slot(5).Click();
    SentSinceLast();

    Import(Path("one.syx"));

    EXPECT_EQ(PatchBytes(Patch(5)), PatchBytes(Patch(0)));
    EXPECT_EQ(Patch(5).Name, "B2");
    EXPECT_EQ(Patch(0).Name, "A1");
    EXPECT_EQ(SentSinceLast(), Messages{EditBufferDump(5)});
}

// After a checksum stop, and with nothing imported at all, the bank still counts as changed and
// the synthesizer gets the current patch.
TEST_F(SysExFilesTest, ImportEndsWithTheBankMarkedAndTheCurrentPatchSent) {
    XPatch Second;
    ResetPatch(Second, 1);
    Second.Tone = 33;
    Bytes Stopping = BuildDump(Second, 1, 0);
    Bytes Bad = BuildDump(Second, 2, 0);
    Bad[30] ^= 0x01;
    Stopping.insert(Stopping.end(), Bad.begin(), Bad.end());
    const Bytes Third = BuildDump(Second, 3, 0);
    Stopping.insert(Stopping.end(), Third.begin(), Third.end());
    struct Case {
        QByteArray Content;
        QStringList Errors;
        int ToneOfA2;
    };
    const Case Cases[] = {
        {QByteArray(), {}, 0},
        {QByteArray(reinterpret_cast<const char*>(Stopping.data()), qsizetype(Stopping.size())),
         {"Invalid Checksum: A3"},
         33},
    };
    for (const Case& Each : Cases) {
        SCOPED_TRACE(Each.Errors.join("").toStdString());
        ResetPatch(Patch(1), 1);
        Form->Synthesizer->Multi->Modified = false;
        Form->UpdateModifiedMarker();
        Dialogs.ErrorBoxes.clear();
        WriteFileBytes(Path("import.syx"), Each.Content);
        SentSinceLast();

        Import(Path("import.syx"));

        EXPECT_EQ(Dialogs.ErrorBoxes, Each.Errors);
        EXPECT_EQ(Patch(1).Tone, Each.ToneOfA2);
        EXPECT_EQ(Patch(2).Tone, 0);
        EXPECT_EQ(Patch(3).Tone, 0);
        EXPECT_TRUE(Modified());
        EXPECT_EQ(Title(), "*bank.cvb");
        EXPECT_EQ(SentSinceLast(), Messages{EditBufferDump(0)});
    }
}

TEST_F(SysExFilesTest, TheProposedFileIsTheBankFileWithTheExtensionSyx) {
    const struct {
        QString PatchFile;
        QString Proposed;
    } Cases[] = {
        {"/banks/strings.cvb", "/banks/strings.syx"},
        {"/banks/strings", "/banks/strings.syx"},
        {"/banks.old/strings", "/banks.old/strings.syx"},
        {"/banks/strings.old.cvb", "/banks/strings.old.syx"},
        {"strings.cvb", "strings.syx"},
        {"", ".syx"},
    };
    for (const auto& Each : Cases) {
        Form->Synthesizer->PatchFile = Each.PatchFile;
        Click("Export Patch");
        Click("Import Patch/Bank");
        EXPECT_EQ(Dialogs.SaveRequests.back().FileName, Each.Proposed)
            << Each.PatchFile.toStdString();
        EXPECT_EQ(Dialogs.OpenRequests.back().FileName, Each.Proposed)
            << Each.PatchFile.toStdString();
    }
    // Every dialog was cancelled: nothing was written, imported or sent.
    EXPECT_EQ(QDir(Folder.path()).entryList(QDir::Files), QStringList{"bank.cvb"});
    EXPECT_FALSE(Modified());
    EXPECT_TRUE(SentSinceLast().empty());
}

TEST_F(SysExFilesTest, FileErrorsReachTheCallerAndLoseNothing) {
    Export("Export Patch", Path("kept.syx"));
    const QByteArray Kept = ReadFileBytes(Path("kept.syx"));
    {
        FileSizeLimit FullDisk(DumpSize * 2);
        EXPECT_THROW(Export("Export Bank", Path("kept.syx")), std::runtime_error);
    }
    EXPECT_EQ(ReadFileBytes(Path("kept.syx")), Kept);
    SentSinceLast();

    EXPECT_THROW(Import(Path("missing.syx")), std::runtime_error);

    EXPECT_FALSE(Modified());
    EXPECT_TRUE(SentSinceLast().empty());
}

} // namespace
