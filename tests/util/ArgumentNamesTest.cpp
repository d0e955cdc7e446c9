/*
 * Checks the functions that carry file names from the command line in a QString without losing
 * bytes that are not UTF-8. DecodeArgument and ArgumentBytes convert there and back, and
 * QtCanSpell tells whether Qt can use the string as a path directly. UseForReading and
 * UseForWriting pass a usable path to a callback that does the actual file work. The tests create
 * and list files with system calls, so that Qt's own decoding can't hide a wrong name.
 */
#include "util/ArgumentNames.h"

#include "util/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <set>
#include <unistd.h>

namespace {

// The names in Folder as the system has them, byte for byte.
std::set<QByteArray> NamesIn(const QString& folder) {
    std::set<QByteArray> names;
    DIR* listing = opendir(QFile::encodeName(folder).constData());
    while (const dirent* entry = readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.insert(name);
    }
    closedir(listing);
    return names;
}

// QTemporaryDir cannot spell such names either, so the test removes them itself.
void RemoveAll(const QString& folder) {
    for (const QByteArray& name : NamesIn(folder))
        unlink((QFile::encodeName(folder) + '/' + name).constData());
}

void WriteRaw(const QByteArray& path, const QByteArray& content) {
    const int file = open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(file, 0);
    ASSERT_EQ(write(file, content.constData(), content.size()), content.size());
    close(file);
}

// The file is read inside the callback, through the path handed to it, which need not be spelled
// like the argument.
QByteArray ReadThrough(const QString& argument) {
    QByteArray content;
    UseForReading(argument, [&](const QString& path) { content = ReadFileBytes(path); });
    return content;
}

} // namespace

TEST(ArgumentNames, EveryNameComesBackAsTheBytesItWasGiven) {
    // Besides valid names, the list has a lone Latin-1 byte, a four-byte character without its
    // last byte and an overlong form of the slash.
    const QByteArray names[] = {
        "bank.cvb",
        "caf\xc3\xa9.cvb",
        "caf\xe9.cvb",
        "\xff\xfe",
        "a\xed\xa0\x80z", // a surrogate
        "\xf0\x9f\x8e\xbb.syx",
        "\xf0\x9f\x8e.syx",
        "\xc0\xaf",
        "-",
        "",
    };
    for (const QByteArray& name : names) {
        const QString argument = DecodeArgument(name);
        EXPECT_EQ(ArgumentBytes(argument), name) << name.toHex().constData();
        // Qt replaces invalid bytes when it decodes, so a name that survives the round trip is
        // valid. For such names DecodeArgument must give the same string as Qt.
        const bool utf8 = QFile::encodeName(QFile::decodeName(name)) == name;
        EXPECT_EQ(QtCanSpell(argument), utf8) << name.toHex().constData();
        if (utf8) {
            EXPECT_EQ(argument, QFile::decodeName(name));
        }
    }
    // Just the stray byte is escaped; the valid é beside it stays readable.
    EXPECT_EQ(ShownName(DecodeArgument("caf\xe9 \xc3\xa9.cvb")),
              QString::fromUtf8("caf\\xE9 é.cvb"));
}

TEST(ArgumentNames, AFileWhoseNameIsNotUtf8IsReadAndReplacedUnderExactlyThatName) {
    QTemporaryDir folder;
    const QByteArray path = QFile::encodeName(folder.path()) + "/caf\xe9.cvb";
    WriteRaw(path, "old");
    const QString argument = DecodeArgument(path);
    ASSERT_FALSE(QtCanSpell(argument));
    EXPECT_EQ(ReadThrough(argument), "old");

    // The first write replaces an existing file and the second creates one. The listing then shows
    // that both have their exact names and nothing else remains.
    UseForWriting(argument, [](const QString& spelled) { WriteFileBytes(spelled, "new"); });
    EXPECT_EQ(ReadThrough(argument), "new");
    const QByteArray other = QFile::encodeName(folder.path()) + "/out\xe9.syx";
    UseForWriting(DecodeArgument(other),
                  [](const QString& spelled) { WriteFileBytes(spelled, "made"); });
    EXPECT_EQ(NamesIn(folder.path()), (std::set<QByteArray>{"caf\xe9.cvb", "out\xe9.syx"}));

    // Errors name the file as given, and a failed write leaves nothing behind.
    const QString missing = DecodeArgument(QFile::encodeName(folder.path()) + "/nope\xe9.cvb");
    try {
        ReadThrough(missing);
        ADD_FAILURE();
    } catch (const std::runtime_error& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(ShownName(missing))) << error.what();
    }
    // The callback's exception must reach the caller, and the old content must still be there
    // afterwards.
    EXPECT_THROW(
        UseForWriting(argument, [](const QString&) { throw std::runtime_error("disk full"); }),
        std::runtime_error);
    EXPECT_EQ(ReadThrough(argument), "new");
    EXPECT_EQ(NamesIn(folder.path()), (std::set<QByteArray>{"caf\xe9.cvb", "out\xe9.syx"}));
    RemoveAll(folder.path());
}
