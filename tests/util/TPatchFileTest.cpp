/*
 * Checks the section and key text format of patch files: how loosely it is read, exactly how it is
 * written, and what happens to the disk when saving fails. Reads and writes go to the section
 * named by the Section field, so each test sets it before it touches a key. Text is compared byte
 * for byte, one byte per character.
 */
#include "util/TPatchFile.h"

#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

TPatchFile Parse(const char* text) {
    return TPatchFile::FromText(QByteArray(text));
}

} // namespace

TEST(IndexedKey, AppendsTheIndexOnlyWhenItIsNotNegative) {
    EXPECT_EQ(IndexedKey(QStringLiteral("Name"), -1), QStringLiteral("Name"));
    EXPECT_EQ(IndexedKey(QStringLiteral("Name"), 3), QStringLiteral("Name.3"));
}

TEST(TPatchFile, ReadingRulesOfHandEditedFiles) {
    // The line ends are mixed on purpose: CR LF, a lone LF, and a lone CR after "Big=300". Each
    // must end a line, or the key after it would be lost.
    TPatchFile file = Parse("Orphan=1\r\n"
                            "  ; a comment\r\n"
                            "[ patch03 ]\r\n"
                            "  solo.splitkey = $48  \r\n"
                            "Solo.SplitKey=1\n"
                            "Big=300\r"
                            "Bad = abc\r\n"
                            "Negative=-1\r\n"
                            "Hex=0x7f\r\n"
                            "NoEquals\r\n"
                            "\tName = Low  Strings \t\r\n"
                            "[Patch03]\r\n"
                            "Extra=5\r\n"
                            "[Other]\r\n"
                            "Orphan=2\r\n");
    // The header is written "[ patch03 ]", so this matches only if case and inner spaces are
    // ignored.
    file.Section = QStringLiteral("PATCH03");
    std::uint8_t byte = 9;
    struct Case {
        const char* Key;
        std::uint8_t Expected;
    };
    // The first of two equal keys wins, so Solo.SplitKey is 48h = 72 and not 1. Numbers keep their
    // low eight bits, 300 - 256 = 44 and -1 = 255, and a text that is no number reads as 0 but
    // still counts as found.
    for (const Case& testCase : {Case{"Solo.SplitKey", 72}, Case{"big", 44}, Case{"Bad", 0},
                                 Case{"Negative", 255}, Case{"Hex", 127}}) {
        EXPECT_TRUE(file.ReadByteValue(QString::fromLatin1(testCase.Key), byte)) << testCase.Key;
        EXPECT_EQ(byte, testCase.Expected) << testCase.Key;
    }
    QString name;
    EXPECT_TRUE(file.ReadStringValue(QStringLiteral("name"), name));
    // Spaces and tabs around the value go, the two spaces inside it stay.
    EXPECT_EQ(name, QStringLiteral("Low  Strings"));

    // Failed reads must leave this 9 in place. They cover a line without "=", a key under a second
    // [Patch03] header, which is not merged into the first, and a key that stands before any
    // header.
    byte = 9;
    EXPECT_FALSE(file.ReadByteValue(QStringLiteral("NoEquals"), byte));
    EXPECT_FALSE(file.ReadByteValue(QStringLiteral("Extra"), byte)) << "repeated section read";
    EXPECT_FALSE(file.ReadByteValue(QStringLiteral("Orphan"), byte));
    EXPECT_EQ(byte, 9);
    file.Section = QStringLiteral("Other");
    EXPECT_TRUE(file.ReadByteValue(QStringLiteral("Orphan"), byte));
    EXPECT_EQ(byte, 2);
    file.Section = QStringLiteral("Missing");
    EXPECT_FALSE(file.ReadStringValue(QStringLiteral("Name"), name));
}

TEST(TPatchFile, WritesSectionsWithCrLfAndAnEmptyLineAfterEach) {
    TPatchFile file;
    file.Section = QStringLiteral("Engine");
    file.WriteStringValue(QStringLiteral("Version"), QStringLiteral("0.9.0"));
    file.Section = QStringLiteral("Patch00");
    file.WriteStringValue(QStringLiteral("Name"), QString::fromLatin1("Caf\xE9"));
    file.WriteByteValue(QStringLiteral("Solo.Tone"), 255);
    // Same key in another case: the value is replaced in place and the first spelling kept, so the
    // text below has a single Solo.Tone line.
    file.WriteByteValue(QStringLiteral("solo.tone"), 7);
    EXPECT_EQ(file.Text(), QByteArray("[Engine]\r\nVersion=0.9.0\r\n\r\n"
                                      "[Patch00]\r\nName=Caf\xE9\r\nSolo.Tone=7\r\n\r\n"));
}

TEST(TPatchFile, SaveAndReadBackThroughTheDisk) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bank.cvb"));
    TPatchFile written;
    written.Section = QStringLiteral("S");
    written.WriteStringValue(QStringLiteral("Name"), QString::fromLatin1("\xC4rger"));
    written.Save(path);

    TPatchFile read(path);
    read.Section = QStringLiteral("s");
    QString name;
    ASSERT_TRUE(read.ReadStringValue(QStringLiteral("NAME"), name));
    EXPECT_EQ(name, QString::fromLatin1("\xC4rger"));
    // A file that does not exist is no error for the constructor.
    EXPECT_NO_THROW(TPatchFile(folder.filePath(QStringLiteral("missing.cvb"))));
}

TEST(TPatchFile, FailedSaveKeepsTheOldFileAndNamesIt) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bank.cvb"));
    {
        // The inner scope closes this file, so its contents are on disk before Save runs.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old contents");
    }
    TPatchFile file;
    file.Section = QStringLiteral("S");
    // Far longer than the 64-byte limit set below, so the write cannot succeed.
    file.WriteStringValue(QStringLiteral("K"), QString(4096, QLatin1Char('x')));
    {
        // A file size limit makes the write fail as a full disk does, whoever runs the test.
        FileSizeLimit limit(64);
        try {
            file.Save(path);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_TRUE(QString::fromLocal8Bit(error.what()).contains(path)) << error.what();
        }
    }
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    // Read after the limit's scope has ended. The old contents must be whole, and the listing
    // below must show no second file left by the failed save.
    EXPECT_EQ(old.readAll(), QByteArray("old contents"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("bank.cvb")});
}

TEST(TPatchFile, SaveIntoAPathThatIsNoFolderNamesTheFile) {
    QTemporaryDir folder;
    const QString notAFolder = folder.filePath(QStringLiteral("plain"));
    QFile plain(notAFolder);
    // An ordinary file stands where the path needs a folder, so the save fails whatever rights the
    // test runs with.
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    TPatchFile file;
    try {
        file.Save(notAFolder + QStringLiteral("/bank.cvb"));
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_TRUE(QString::fromLocal8Bit(error.what()).contains(QStringLiteral("bank.cvb")));
    }
}
