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
    std::function<QString(const QString& existing)> Target;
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

    void Click(const QString& caption) {
        for (XButton* button : Form->ActionButtons()) {
            if (button->Caption == caption)
                return QTest::mouseClick(button, Qt::LeftButton);
        }
        FAIL() << "no action button " << caption.toStdString();
    }

    QString Existing(const char* name) {
        const QString path = Folder.filePath(name);
        WriteFileBytes(path, OldContent);
        return path;
    }

    const QByteArray OldContent = QByteArray("old content that must survive\r\n").repeated(64);
};

const TFault Faults[] = {
    {"full disk", [](const QString& existing) { return existing; }, 16, "File too large"},
    {"folder is a file", [](const QString& existing) { return existing + "/inside.file"; },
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
    for (const TFault& fault : Faults) {
        for (const TWrite& write : Writes) {
            SCOPED_TRACE(std::string(fault.Name) + ", " + write.Caption);
            const QString old = Existing(write.ExistingName);
            const QString target = fault.Target(old);
            const QStringList filesBefore = QDir(Folder.path()).entryList(QDir::Files);
            Dialogs.Messages.clear();
            Dialogs.SaveAnswers = {target};
            {
                std::optional<FileSizeLimit> fullDisk;
                if (fault.FileSizeLimitBytes)
                    fullDisk.emplace(*fault.FileSizeLimitBytes);
                Click(write.Caption);
            }

            ASSERT_EQ(Dialogs.Messages.size(), 1);
            EXPECT_TRUE(Dialogs.Messages[0].contains(QDir::toNativeSeparators(target)))
                << Dialogs.Messages[0].toStdString();
            EXPECT_TRUE(Dialogs.Messages[0].contains(fault.Reason))
                << Dialogs.Messages[0].toStdString();
            EXPECT_EQ(ReadFileBytes(old), OldContent);
            EXPECT_EQ(QDir(Folder.path()).entryList(QDir::Files), filesBefore);
            EXPECT_TRUE(Form->Modified());
            EXPECT_EQ(Title(), "*bank.cvb");
            EXPECT_EQ(Form->Synthesizer().PatchFile, Folder.filePath("bank.cvb"));
        }
    }
}

// Nothing of the failed attempt lingers: with room on the disk the same save goes through.
TEST_F(FileFaults, TheSameSaveSucceedsOnceTheDiskHasRoom) {
    const QString old = Existing("kept.cvb");
    Dialogs.SaveAnswers = {old};
    {
        FileSizeLimit fullDisk(16);
        Click("Save Bank");
    }
    ASSERT_TRUE(Form->Modified());
    Dialogs.SaveAnswers = {old};
    Click("Save Bank");
    EXPECT_EQ(Dialogs.Messages.size(), 1);
    EXPECT_FALSE(Form->Modified());
    EXPECT_EQ(Title(), "kept.cvb");
    XSynthesizer reread;
    reread.PatchFile = old;
    reread.LoadBank();
    EXPECT_EQ(reread.Patches[0].Tone(), 20);
}
