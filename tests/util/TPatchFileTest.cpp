#include "util/TPatchFile.h"

#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

TPatchFile Parse(const char* Text) {
    return TPatchFile::FromText(QByteArray(Text));
}

} // namespace

TEST(IndexedKey, AppendsTheIndexOnlyWhenItIsNotNegative) {
    EXPECT_EQ(IndexedKey(QStringLiteral("Name"), -1), QStringLiteral("Name"));
    EXPECT_EQ(IndexedKey(QStringLiteral("Name"), 3), QStringLiteral("Name.3"));
}

TEST(TPatchFile, ReadingRulesOfHandEditedFiles) {
    TPatchFile File = Parse("Orphan=1\r\n"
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
    File.Section = QStringLiteral("PATCH03");
    std::uint8_t Byte = 9;
    struct Case {
        const char* Key;
        std::uint8_t Expected;
    };
    for (const Case& Case : {Case{"Solo.SplitKey", 72}, Case{"big", 44}, Case{"Bad", 0},
                             Case{"Negative", 255}, Case{"Hex", 127}}) {
        EXPECT_TRUE(File.ReadByteValue(QString::fromLatin1(Case.Key), Byte)) << Case.Key;
        EXPECT_EQ(Byte, Case.Expected) << Case.Key;
    }
    QString Name;
    EXPECT_TRUE(File.ReadStringValue(QStringLiteral("name"), Name));
    EXPECT_EQ(Name, QStringLiteral("Low  Strings"));

    Byte = 9;
    EXPECT_FALSE(File.ReadByteValue(QStringLiteral("NoEquals"), Byte));
    EXPECT_FALSE(File.ReadByteValue(QStringLiteral("Extra"), Byte)) << "repeated section read";
    EXPECT_FALSE(File.ReadByteValue(QStringLiteral("Orphan"), Byte));
    EXPECT_EQ(Byte, 9);
    File.Section = QStringLiteral("Other");
    EXPECT_TRUE(File.ReadByteValue(QStringLiteral("Orphan"), Byte));
    EXPECT_EQ(Byte, 2);
    File.Section = QStringLiteral("Missing");
    EXPECT_FALSE(File.ReadStringValue(QStringLiteral("Name"), Name));
}

TEST(TPatchFile, WritesSectionsWithCrLfAndAnEmptyLineAfterEach) {
    TPatchFile File;
    File.Section = QStringLiteral("Engine");
    File.WriteStringValue(QStringLiteral("Version"), QStringLiteral("0.9.0"));
    File.Section = QStringLiteral("Patch00");
    File.WriteStringValue(QStringLiteral("Name"), QString::fromLatin1("Caf\xE9"));
    File.WriteByteValue(QStringLiteral("Solo.Tone"), 255);
    File.WriteByteValue(QStringLiteral("solo.tone"), 7);
    EXPECT_EQ(File.Text(), QByteArray("[Engine]\r\nVersion=0.9.0\r\n\r\n"
                                      "[Patch00]\r\nName=Caf\xE9\r\nSolo.Tone=7\r\n\r\n"));
}

TEST(TPatchFile, SaveAndReadBackThroughTheDisk) {
    QTemporaryDir Folder;
    const QString Path = Folder.filePath(QStringLiteral("bank.cvb"));
    TPatchFile Written;
    Written.Section = QStringLiteral("S");
    Written.WriteStringValue(QStringLiteral("Name"), QString::fromLatin1("\xC4rger"));
    Written.Save(Path);

    TPatchFile Read(Path);
    Read.Section = QStringLiteral("s");
    QString Name;
    ASSERT_TRUE(Read.ReadStringValue(QStringLiteral("NAME"), Name));
    EXPECT_EQ(Name, QString::fromLatin1("\xC4rger"));
    EXPECT_NO_THROW(TPatchFile(Folder.filePath(QStringLiteral("missing.cvb"))));
}

TEST(TPatchFile, FailedSaveKeepsTheOldFileAndNamesIt) {
    QTemporaryDir Folder;
    const QString Path = Folder.filePath(QStringLiteral("bank.cvb"));
    {
        QFile Old(Path);
        ASSERT_TRUE(Old.open(QIODevice::WriteOnly));
        Old.write("old contents");
    }
    TPatchFile File;
    File.Section = QStringLiteral("S");
    File.WriteStringValue(QStringLiteral("K"), QString(4096, QLatin1Char('x')));
    {
        // A file size limit makes the write fail as a full disk does, whoever runs the test.
        FileSizeLimit Limit(64);
        try {
            File.Save(Path);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& Error) {
            EXPECT_TRUE(QString::fromLocal8Bit(Error.what()).contains(Path)) << Error.what();
        }
    }
    QFile Old(Path);
    ASSERT_TRUE(Old.open(QIODevice::ReadOnly));
    EXPECT_EQ(Old.readAll(), QByteArray("old contents"));
    EXPECT_EQ(QDir(Folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("bank.cvb")});
}

TEST(TPatchFile, SaveIntoAPathThatIsNoFolderNamesTheFile) {
    QTemporaryDir Folder;
    const QString NotAFolder = Folder.filePath(QStringLiteral("plain"));
    QFile Plain(NotAFolder);
    ASSERT_TRUE(Plain.open(QIODevice::WriteOnly));
    Plain.close();
    TPatchFile File;
    try {
        File.Save(NotAFolder + QStringLiteral("/bank.cvb"));
        FAIL() << "no error";
    } catch (const std::runtime_error& Error) {
        EXPECT_TRUE(QString::fromLocal8Bit(Error.what()).contains(QStringLiteral("bank.cvb")));
    }
}
