#include "editor/model/ParameterTable.h"
#include "editor/model/XSynthesizer.h"
#include "support/FileSizeLimit.h"
#include "util/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

class BankFileTest : public ::testing::Test {
protected:
    QString PathOf(const char* Name) const { return Folder.filePath(QLatin1String(Name)); }
    void Write(const char* Name, const QByteArray& Content) const {
        QFile File(PathOf(Name));
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Content);
    }

    QTemporaryDir Folder;
    XSynthesizer Synthesizer;
};

QByteArray FreshBankText() {
    QByteArray Text = "[Engine]\r\nVersion=0.9.0\r\n\r\n";
    const char* Values[] = {"0", "0",  "1", "1", "32", "64", "0", "0", "0",
                            "1", "60", "1", "0", "64", "0",  "0", "0"};
    for (int Index = 0; Index < PatchCount; ++Index) {
        Text += "[Patch" + QByteArray::number(Index).rightJustified(2, '0') + "]\r\n";
        Text += "Name=" + SlotName(Index).toLatin1() + "\r\n";
        for (std::size_t Key = 1; Key < BankKeys().size(); ++Key)
            Text += BankKeys()[Key].Key.toLatin1() + '=' + Values[Key - 1] + "\r\n";
        Text += "\r\n";
    }
    return Text;
}

} // namespace

TEST_F(BankFileTest, AFreshBankSavesAsEngineAndTwelvePatchSectionsWithNothingElse) {
    Write("bank.cvb", "[Notes]\r\n; my comment\r\nKeep=1\r\n[Patch00]\r\nExtra=2\r\n");
    Synthesizer.PatchFile = PathOf("bank.cvb");
    Synthesizer.SaveBank();
    EXPECT_EQ(ReadFileBytes(Synthesizer.PatchFile), FreshBankText());
}

TEST_F(BankFileTest, SavedValuesAndLatin1NamesComeBack) {
    for (int Index = 0; Index < PatchCount; ++Index) {
        XPatch& Patch = Synthesizer.Patches[Index];
        for (int Byte = 0; Byte < PatchByteCount; ++Byte)
            Patch.Bytes()[Byte] = static_cast<std::uint8_t>(Index * 17 + Byte * 13);
        // A no-break space (A0h) and a next-line character (85h) are Latin-1 text, not blanks.
        Patch.Name = QStringLiteral("\u0085Cr\u00e8me %1\u00a0").arg(Index);
    }
    Synthesizer.Patches[2].Bytes()[16] = 255;
    Synthesizer.PatchFile = PathOf("bank.cvb");
    Synthesizer.SaveBank();
    EXPECT_TRUE(ReadFileBytes(Synthesizer.PatchFile)
                    .contains("Name=\x85"
                              "Cr\xe8me 0\xa0\r\n"));

    XSynthesizer Loaded;
    Loaded.PatchFile = Synthesizer.PatchFile;
    Loaded.LoadBank();
    for (int Index = 0; Index < PatchCount; ++Index) {
        EXPECT_EQ(Loaded.Patches[Index].Name, Synthesizer.Patches[Index].Name);
        EXPECT_TRUE(std::equal(Loaded.Patches[Index].Bytes(),
                               Loaded.Patches[Index].Bytes() + PatchByteCount,
                               Synthesizer.Patches[Index].Bytes()))
            << Index;
    }
}

TEST_F(BankFileTest, ALineBreakInANameCannotAddEntries) {
    Synthesizer.Patches[0].Name = QStringLiteral("Two\r\nStrings.Registration=99");
    Synthesizer.PatchFile = PathOf("bank.cvb");
    Synthesizer.SaveBank();
    XSynthesizer Loaded;
    Loaded.PatchFile = Synthesizer.PatchFile;
    Loaded.LoadBank();
    EXPECT_EQ(Loaded.Patches[0].Registration, 0);
    EXPECT_EQ(Loaded.Patches[0].Name, QStringLiteral("Two  Strings.Registration=99"));
}

TEST_F(BankFileTest, AHandEditedFileFollowsTheReadingRules) {
    for (XPatch& Patch : Synthesizer.Patches)
        Patch.Tremolo = 50; // every patch is reset before it is read
    Synthesizer.PatchFile = QStringLiteral(CORVANEL_TEST_DATA "/model/hand-edited.cvb");
    Synthesizer.LoadBank();

    XSynthesizer Fresh;
    for (int Index : {0, 1, 2, 4, 5, 6, 7, 8, 9, 10}) {
        EXPECT_EQ(Synthesizer.Patches[Index].Name, SlotName(Index));
        EXPECT_TRUE(std::equal(Synthesizer.Patches[Index].Bytes(),
                               Synthesizer.Patches[Index].Bytes() + PatchByteCount,
                               Fresh.Patches[Index].Bytes()))
            << Index;
    }

    const XPatch& A4 = Synthesizer.Patches[3];
    EXPECT_EQ(A4.Name, QStringLiteral("Hand  Made"));
    struct Case {
        const char* What;
        std::uint8_t Actual;
        std::uint8_t Expected;
    };
    const Case Cases[] = {
        {"hexadecimal with $, any letter case, first of three", A4.SplitKey, 72},
        {"out of range kept as it is", A4.Octave, 7},
        {"garbage reads as 0", A4.Tone, 0},
        {"low eight bits of 300", A4.Crescendo, 44},
        {"0x prefix", A4.Reverb, 127},
        {"negative", A4.Phaser, 255},
        {"a repeated section is ignored", A4.Attack, 0},
        {"line without = leaves the default", A4.Decay, 64},
        {"line before the first section ignored", A4.Registration, 0},
        {"key missing from the file", A4.Tremolo, 0},
        {"0X prefix with blanks and tabs", Synthesizer.Patches[11].Balance, 16},
    };
    for (const Case& Case : Cases)
        EXPECT_EQ(Case.Actual, Case.Expected) << Case.What;
    EXPECT_EQ(Synthesizer.Patches[11].Name, QStringLiteral("Cr\u00e8me"));
}

TEST_F(BankFileTest, AMissingFileLoadsTheDefaultBank) {
    Synthesizer.Patches[4].Name = QStringLiteral("Edited");
    Synthesizer.PatchFile = PathOf("missing.cvb");
    Synthesizer.LoadBank();
    EXPECT_EQ(Synthesizer.Patches[4].Name, QStringLiteral("B1"));
}

TEST_F(BankFileTest, AFileThatCannotBeReadRaisesBeforeAnyPatchChanges) {
    Synthesizer.Patches[0].Name = QStringLiteral("Edited");
    // A folder exists but cannot be opened as a file.
    Synthesizer.PatchFile = Folder.path();
    try {
        Synthesizer.LoadBank();
        FAIL() << "no error";
    } catch (const std::runtime_error& Error) {
        EXPECT_TRUE(QString::fromUtf8(Error.what()).contains(Folder.path())) << Error.what();
    }
    EXPECT_EQ(Synthesizer.Patches[0].Name, QStringLiteral("Edited"));
}

TEST_F(BankFileTest, AFailedSaveKeepsTheOldFileAndNamesIt) {
    const QByteArray Old = "[Patch00]\r\nName=Old\r\n";
    Write("bank.cvb", Old);
    Synthesizer.PatchFile = PathOf("bank.cvb");
    {
        const FileSizeLimit Full(1000); // a saved bank is about 4 KB
        try {
            Synthesizer.SaveBank();
            FAIL() << "no error";
        } catch (const std::runtime_error& Error) {
            EXPECT_TRUE(QString::fromUtf8(Error.what()).contains(QStringLiteral("bank.cvb")))
                << Error.what();
        }
    }
    EXPECT_EQ(ReadFileBytes(Synthesizer.PatchFile), Old);
    EXPECT_EQ(QDir(Folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("bank.cvb")});
}
