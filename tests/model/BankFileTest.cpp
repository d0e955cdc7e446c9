/*
 * Saves and loads bank files in a temporary folder and compares bytes, patches and reports.
 * SaveBank and LoadBank take their path from PatchFile, so each test sets it before calling them.
 * The tests cover the exact saved text, the round trip, the rules for text edited by hand, and
 * failures, after which the patches in memory or the old file on disk must be as they were.
 */
#include "model/ParameterTable.h"
#include "model/XSynthesizer.h"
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
    QString PathOf(const char* name) const { return Folder.filePath(QLatin1String(name)); }
    // A failed ASSERT returns from this helper and not from the calling test. The file is flushed
    // and closed when QFile goes out of scope, so the content is on disk when the call returns.
    void Write(const char* name, const QByteArray& content) const {
        QFile file(PathOf(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QTemporaryDir Folder;
    XSynthesizer Synthesizer;
};

// Builds the exact text expected for a default bank: the engine section, then one section per
// slot, each followed by a blank line.
QByteArray FreshBankText() {
    QByteArray text = "[Engine]\r\nVersion=0.9.0\r\n\r\n";
    // These follow the key order of the file, which differs from the byte order in a patch: the
    // split key's 60 is at index 10 here but is byte 9 of the default data. Adding a key means
    // adding its value at the matching place.
    const char* values[] = {"0", "0",  "1", "1", "32", "64", "0", "0", "0",
                            "1", "60", "1", "0", "64", "0",  "0", "0"};
    for (int index = 0; index < PatchCount; ++index) {
        text += "[Patch" + QByteArray::number(index).rightJustified(2, '0') + "]\r\n";
        text += "Name=" + SlotName(index).toLatin1() + "\r\n";
        // Starts at 1 because the name line is already written; values has no entry for the name,
        // hence key - 1.
        for (std::size_t key = 1; key < BankKeys().size(); ++key)
            text += BankKeys()[key].Key.toLatin1() + '=' + values[key - 1] + "\r\n";
        text += "\r\n";
    }
    return text;
}

} // namespace

TEST_F(BankFileTest, AFreshBankSavesAsEngineAndTwelvePatchSectionsWithNothingElse) {
    // The old file holds a foreign section, a comment and an unknown key, and none of them may
    // survive the save.
    Write("bank.cvb", "[Notes]\r\n; my comment\r\nKeep=1\r\n[Patch00]\r\nExtra=2\r\n");
    Synthesizer.PatchFile = PathOf("bank.cvb");
    Synthesizer.SaveBank();
    EXPECT_EQ(ReadFileBytes(Synthesizer.PatchFile), FreshBankText());
}

TEST_F(BankFileTest, SavedValuesAndLatin1NamesComeBack) {
    for (int index = 0; index < PatchCount; ++index) {
        XPatch& patch = Synthesizer.Patches[index];
        // The remainder keeps each value within its key's range, so loading has nothing to clamp.
        // For index 2 and byte 3 the sum is 34 + 39 = 73; with a maximum of 2 that gives 73 % 3 =
        // 1.
        for (int byte = 0; byte < PatchByteCount; ++byte)
            patch.Data[byte] =
                static_cast<std::uint8_t>((index * 17 + byte * 13) % (BankKeyOfByte(byte).Max + 1));
        // A no-break space (A0h) and a next-line character (85h) are Latin-1 text, not blanks.
        patch.Name = QStringLiteral("\u0085Cr\u00e8me %1\u00a0").arg(index);
    }
    Synthesizer.PatchFile = PathOf("bank.cvb");
    Synthesizer.SaveBank();
    // Names are stored as one byte per character. The literal is split after \x85 because the C
    // that follows is a hexadecimal digit and would be taken into the escape.
    EXPECT_TRUE(ReadFileBytes(Synthesizer.PatchFile)
                    .contains("Name=\x85"
                              "Cr\xe8me 0\xa0\r\n"));

    // A second object starts from the defaults, so equal patches can have come from the file
    // alone.
    XSynthesizer loaded;
    loaded.PatchFile = Synthesizer.PatchFile;
    EXPECT_TRUE(loaded.LoadBank().Empty()) << "a saved bank reads whole";
    for (int index = 0; index < PatchCount; ++index) {
        EXPECT_EQ(loaded.Patches[index].Name, Synthesizer.Patches[index].Name);
        EXPECT_TRUE(loaded.Patches[index].Data == Synthesizer.Patches[index].Data) << index;
    }
}

TEST_F(BankFileTest, ALineBreakInANameCannotAddEntries) {
    // Written as it stands, this name would put a Registration entry of its own on a new line.
    // Carriage return and line feed each become a blank, which is why two blanks are expected
    // below.
    Synthesizer.Patches[0].Name = QStringLiteral("Two\r\nStrings.Registration=99");
    Synthesizer.PatchFile = PathOf("bank.cvb");
    Synthesizer.SaveBank();
    XSynthesizer loaded;
    loaded.PatchFile = Synthesizer.PatchFile;
    loaded.LoadBank();
    EXPECT_EQ(loaded.Patches[0].Registration(), 0);
    EXPECT_EQ(loaded.Patches[0].Name, QStringLiteral("Two  Strings.Registration=99"));
}

TEST_F(BankFileTest, AHandEditedFileFollowsTheReadingRules) {
    for (XPatch& patch : Synthesizer.Patches)
        patch.Tremolo() = 50; // every patch is reset before it is read
    // The macro has to expand to a string literal, since it is joined to the rest of the path at
    // compile time.
    Synthesizer.PatchFile = QStringLiteral(CORVANEL_TEST_DATA "/model/hand-edited.cvb");
    const XReadReport report = Synthesizer.LoadBank();
    // Neighbouring slots with the same cause are merged into ranges, and clamped values are listed
    // as read and as kept. A patch that is cut short still keeps the values it has: A4 is reported
    // so, yet its entries are checked below.
    EXPECT_EQ(report.Text(),
              "Read with default values: A1 to A3, B1 to C3 (not in the file), A4, C4 (cut "
              "short). Clamped to the range: A4 Strings.Octave=7 to 2, A4 "
              "Strings.Crescendo=300 to 127, A4 Effects.Phaser=-1 to 0.");

    XSynthesizer fresh;
    // Slots 3 (A4) and 11 (C4) are left out because the file has sections for them.
    for (int index : {0, 1, 2, 4, 5, 6, 7, 8, 9, 10}) {
        EXPECT_EQ(Synthesizer.Patches[index].Name, SlotName(index));
        EXPECT_TRUE(Synthesizer.Patches[index].Data == fresh.Patches[index].Data) << index;
    }

    const XPatch& a4 = Synthesizer.Patches[3];
    EXPECT_EQ(a4.Name, QStringLiteral("Hand  Made"));
    struct Case {
        const char* What;
        std::uint8_t Actual;
        std::uint8_t Expected;
    };
    const Case cases[] = {
        {"hexadecimal with $, any letter case, first of three", a4.SplitKey(), 72},
        {"out of range clamped to the range", a4.Octave(), 2},
        {"garbage reads as 0", a4.Tone(), 0},
        {"300 clamped to the range", a4.Crescendo(), 127},
        {"0x prefix", a4.Reverb(), 127},
        {"negative clamped to the range", a4.Phaser(), 0},
        {"a repeated section is ignored", a4.Attack(), 0},
        {"line without = leaves the default", a4.Decay(), 64},
        {"line before the first section ignored", a4.Registration(), 0},
        {"key missing from the file", a4.Tremolo(), 0},
        {"0X prefix with blanks and tabs", Synthesizer.Patches[11].Balance(), 16},
    };
    for (const Case& testCase : cases)
        EXPECT_EQ(testCase.Actual, testCase.Expected) << testCase.What;
    EXPECT_EQ(Synthesizer.Patches[11].Name, QStringLiteral("Cr\u00e8me"));
}

TEST_F(BankFileTest, AMissingFileLoadsTheDefaultBank) {
    Synthesizer.Patches[4].Name = QStringLiteral("Edited");
    Synthesizer.PatchFile = PathOf("missing.cvb");
    Synthesizer.LoadBank();
    // A missing file is no error, but the edited name must not survive: index 4 is the first slot
    // of the second row, B1.
    EXPECT_EQ(Synthesizer.Patches[4].Name, QStringLiteral("B1"));
}

TEST_F(BankFileTest, AFileThatCannotBeReadRaisesBeforeAnyPatchChanges) {
    Synthesizer.Patches[0].Name = QStringLiteral("Edited");
    // A folder exists but cannot be opened as a file.
    Synthesizer.PatchFile = Folder.path();
    try {
        Synthesizer.LoadBank();
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(Folder.path())) << error.what();
    }
    EXPECT_EQ(Synthesizer.Patches[0].Name, QStringLiteral("Edited"));
}

TEST_F(BankFileTest, AFailedSaveKeepsTheOldFileAndNamesIt) {
    const QByteArray old = "[Patch00]\r\nName=Old\r\n";
    Write("bank.cvb", old);
    Synthesizer.PatchFile = PathOf("bank.cvb");
    {
        // The limit makes the write fail partway. It is confined to this block so that it is
        // lifted before the file is read back.
        const FileSizeLimit full(1000); // a saved bank is about 4 KB
        try {
            Synthesizer.SaveBank();
            FAIL() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("bank.cvb")))
                << error.what();
        }
    }
    EXPECT_EQ(ReadFileBytes(Synthesizer.PatchFile), old);
    // The old file must also be alone in the folder, so a failed save may not leave a partial file
    // beside it.
    EXPECT_EQ(QDir(Folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("bank.cvb")});
}

// Content with no section that a bank has is something else, and reading it as a bank would
// lead a later save to replace it; an empty file is the default bank like a missing one.
TEST_F(BankFileTest, AFileWithoutBankSectionsIsRefusedBeforeAnyPatchChanges) {
    // A patch section needs exactly two digits and nothing before the word, so [Patch1],
    // [Patch123] and [XPatch00] do not count. Letter case and blanks inside the brackets do not
    // matter, and one known section is enough.
    const struct {
        const char* Content;
        bool Refused;
    } cases[] = {
        {"random words\r\n", true},
        {"[Patch1]\r\n[Patch123]\r\n[XPatch00]\r\n", true},
        {"[PATCH11]\r\n", false},
        {"[ Engine ]\r\n", false},
        {"", false},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Content);
        Write("bank.cvb", each.Content);
        Synthesizer.PatchFile = PathOf("bank.cvb");
        // Marks the patch, so that a load that reset it can be told from a refusal that left it
        // alone.
        Synthesizer.Patches[0].Name = QStringLiteral("Edited");
        if (!each.Refused) {
            Synthesizer.LoadBank();
            EXPECT_EQ(Synthesizer.Patches[0].Name, QStringLiteral("A1"));
            continue;
        }
        try {
            Synthesizer.LoadBank();
            // Unlike FAIL, this does not return, so the remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            const QString text = QString::fromUtf8(error.what());
            EXPECT_TRUE(text.contains(PathOf("bank.cvb"))) << error.what();
            EXPECT_TRUE(text.contains(QStringLiteral("is not a bank file"))) << error.what();
        }
        EXPECT_EQ(Synthesizer.Patches[0].Name, QStringLiteral("Edited"));
    }
}
