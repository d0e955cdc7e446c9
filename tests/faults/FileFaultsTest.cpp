#include "EditorTestRig.h"
#include "interface/controls/XButton.h"
#include "support/FileSizeLimit.h"
#include "util/FileBytes.h"

#include <QDir>
#include <QTest>
#include <functional>
#include <optional>

namespace {

// A write that cannot go through, whichever way it fails: the disk fills up, or the folder it
// goes into is not a folder. As root no permission stops a write, so neither fault relies on one.
struct TFault {
    const char* Name;
    // The path to write to, given an existing file whose old content must survive.
    std::function<QString(const QString& Existing)> Target;
    // Applied only around the click, so that the settings and the test's own files still write.
    std::optional<rlim_t> FileSizeLimitBytes;
    // Part of the system's reason in the error text.
    const char* Reason;
};

struct TWrite {
    const char* Caption;
    const char* ExistingName;
};

class FileFaults : public EditorRig {
protected:
    FileFaults() {
        StartConnected();
        Row<XParamSlider>("Tone").SetValue(20);
    }

    void Click(const QString& Caption) {
        for (XButton* Button : Form->ActionButtons) {
            if (Button->Caption == Caption)
                return QTest::mouseClick(Button, Qt::LeftButton);
        }
        FAIL() << "no action button " << Caption.toStdString();
    }

    QString Existing(const char* Name) {
        const QString Path = Folder.filePath(Name);
        WriteFileBytes(Path, OldContent);
        return Path;
    }

    const QByteArray OldContent = QByteArray("old content that must survive\r\n").repeated(64);
};

const TFault Faults[] = {
    {"full disk", [](const QString& Existing) { return Existing; }, 16, "File too large"},
    {"folder is a file", [](const QString& Existing) { return Existing + "/inside.file"; },
     std::nullopt, ""},
};

const TWrite Writes[] = {
    {"Save Bank", "kept.cvb"},
    {"Export Bank", "kept.syx"},
    {"Export Patch", "kept.syx"},
};

} // namespace

// Every write goes to a temporary file beside its target, which replaces the target only once
// it is whole: a failed write leaves the old file as it was and no stray file behind, reports
// the file and the system's reason, and keeps the unsaved edit marked.
TEST_F(FileFaults, AWriteThatFailsKeepsTheOldFileReportsWhyAndKeepsTheBankModified) {
    for (const TFault& Fault : Faults) {
        for (const TWrite& Write : Writes) {
            SCOPED_TRACE(std::string(Fault.Name) + ", " + Write.Caption);
            const QString Old = Existing(Write.ExistingName);
            const QString Target = Fault.Target(Old);
            const QStringList FilesBefore = QDir(Folder.path()).entryList(QDir::Files);
            Dialogs.Messages.clear();
            Dialogs.SaveAnswers = {Target};
            {
                std::optional<FileSizeLimit> FullDisk;
                if (Fault.FileSizeLimitBytes)
                    FullDisk.emplace(*Fault.FileSizeLimitBytes);
                Click(Write.Caption);
            }

            ASSERT_EQ(Dialogs.Messages.size(), 1);
            EXPECT_TRUE(Dialogs.Messages[0].contains(QDir::toNativeSeparators(Target)))
                << Dialogs.Messages[0].toStdString();
            EXPECT_TRUE(Dialogs.Messages[0].contains(Fault.Reason))
                << Dialogs.Messages[0].toStdString();
            EXPECT_EQ(ReadFileBytes(Old), OldContent);
            EXPECT_EQ(QDir(Folder.path()).entryList(QDir::Files), FilesBefore);
            EXPECT_TRUE(Form->Modified());
            EXPECT_EQ(Title(), "*bank.cvb");
            EXPECT_EQ(Form->Synthesizer->PatchFile, Folder.filePath("bank.cvb"));
        }
    }
}

// Nothing of the failed attempt lingers: with room on the disk the same save goes through.
TEST_F(FileFaults, TheSameSaveSucceedsOnceTheDiskHasRoom) {
    const QString Old = Existing("kept.cvb");
    Dialogs.SaveAnswers = {Old};
    {
        FileSizeLimit FullDisk(16);
        Click("Save Bank");
    }
    ASSERT_TRUE(Form->Modified());
    Dialogs.SaveAnswers = {Old};
    Click("Save Bank");
    EXPECT_EQ(Dialogs.Messages.size(), 1);
    EXPECT_FALSE(Form->Modified());
    EXPECT_EQ(Title(), "kept.cvb");
    XSynthesizer Reread;
    Reread.PatchFile = Old;
    Reread.LoadBank();
    EXPECT_EQ(Reread.Patches[0].Tone, 20);
}
