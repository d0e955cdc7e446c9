/*
 * Feeds ReadBank a table of files, both bank text and sound dumps, and checks for each one either
 * the error it raises or the report it returns. The helpers build whole files from a default bank,
 * and the rows then cut, replace or extend them, so each row differs from readable content in one
 * known way. Whatever the outcome, the patches must end with bytes that fit a MIDI data byte.
 */
#include "model/BankFormat.h"
#include "model/SoundDump.h"
#include "model/XSynthesizer.h"
#include "util/FileBytes.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Copies the message, so the result does not depend on the vector passed in.
QByteArray Bytes(const std::vector<std::uint8_t>& message) {
    return QByteArray(reinterpret_cast<const char*>(message.data()), qsizetype(message.size()));
}

// The bytes are read before the return, because the temporary folder is deleted with its object.
QByteArray SavedBank() {
    QTemporaryDir folder;
    XSynthesizer bank;
    bank.PatchFile = folder.filePath(QStringLiteral("bank.cvb"));
    bank.SaveBank();
    return ReadFileBytes(bank.PatchFile);
}

// Joins the dumps of the first count slots, in slot order, without anything between them. Each
// takes 32 bytes, and count may not exceed the number of patches, since it indexes them.
QByteArray Dumps(int count) {
    XSynthesizer bank;
    QByteArray dumps;
    for (int slot = 0; slot < count; ++slot)
        dumps += Bytes(BuildDump(bank.Patches[slot], slot, 0));
    return dumps;
}

// A saved bank cut right after the text Marker, inside its line.
QByteArray CutAfter(const QByteArray& marker) {
    // The first match counts, so a marker has to be long enough to single out its place. "[Patch0"
    // ends in the line of the first patch, after the engine section, which still marks the text as
    // a bank.
    const QByteArray bank = SavedBank();
    const qsizetype at = bank.indexOf(marker);
    EXPECT_GE(at, 0) << marker.toStdString();
    return bank.left(at + marker.size());
}

// One row of the table. Error set means that the read must throw; Error null means that it must
// succeed with exactly the text in Report.
struct ReadCase {
    const char* Name;
    const char* File; // its name, which gives the format
    // Makes the file at Path.
    std::function<void(const QString& path)> Make;
    const char* Error;  // the end of the one-line error, or nullptr when it reads
    const char* Report; // what the report says when it reads; "" when it reads whole
};

std::function<void(const QString&)> Content(QByteArray content) {
    // The content is captured by value because the returned function runs after the argument is
    // gone.
    return [content](const QString& path) { WriteFileBytes(path, content); };
}

} // namespace

// Every reader of banks goes through ReadBank: what it refuses by kind and size, and what it
// reads but reports, in one table.
TEST(BankRead, RefusesWhatIsNoFileAndReportsWhatItCouldNotTakeAsItStands) {
    XPatch loud;
    ResetPatch(loud, 0);
    loud.Registration() = 0xE7; // a status byte, had it gone out as it stands
    // The cut sizes explain the expected texts. Three dumps are 96 bytes; without the last 12, 84
    // remain, which is 20 bytes into the third, A3. Two dumps plus 4 bytes stop before the slot is
    // known, so no slot is named. Chopping 4 bytes off a saved bank removes the blank line and the
    // line end of the last value, which then counts as cut short because more digits could have
    // followed.
    const ReadCase cases[] = {
        {"a saved bank", "whole.cvb", Content(SavedBank()), nullptr, ""},
        {"twelve dumps", "whole.syx", Content(Dumps(12)), nullptr, ""},
        {"FIFO", "fifo.cvb",
         [](const QString& path) { ASSERT_EQ(mkfifo(QFile::encodeName(path), 0600), 0); },
         "It is a FIFO (named pipe), not a regular file.", nullptr},
        {"link to /dev/zero", "zero.syx",
         [](const QString& path) {
             // The kind is judged by what the link leads to. The device supplies zeros without
             // end, so reading until the end of the file would not finish.
             ASSERT_EQ(symlink("/dev/zero", QFile::encodeName(path).constData()), 0);
         },
         "It is a character device, not a regular file.", nullptr},
        {"larger than the bound", "huge.syx",
         [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             // Sets the length to one byte over the bound without writing any content.
             ASSERT_TRUE(file.resize(MaxFileBytes + 1));
         },
         "It holds more than 128 MiB, the most this program reads from a file.", nullptr},
        {"empty bank file", "empty.cvb", Content(""), nullptr,
         "Read with default values: A1 to C4 (not in the file)."},
        {"cut inside a value", "value.cvb",
         Content(CutAfter("[Patch05]\r\nName=B2\r\nStrings.Registration=0\r\nStrings.Octave=")),
         nullptr, "Read with default values: B3 to C4 (not in the file), B2 (cut short)."},
        {"cut inside a section line", "section.cvb", Content(CutAfter("[Patch0")), nullptr,
         "Read with default values: A1 to C4 (not in the file)."},
        {"no line end after the last value", "unended.cvb", Content(SavedBank().chopped(4)),
         nullptr, "Read with default values: C4 (cut short)."},
        {"two patches left out by hand", "sparse.cvb",
         Content(SavedBank().replace("[Patch01]", "[Other01]").replace("[Patch02]", "[Other02]")),
         nullptr, "Read with default values: A2, A3 (not in the file)."},
        {"values out of range", "range.cvb",
         Content(SavedBank()
                     .replace("[Patch00]\r\nName=A1\r\nStrings.Registration=0",
                              "[Patch00]\r\nName=A1\r\nStrings.Registration=999")
                     .replace("Name=A2\r\nStrings.Registration=0\r\nStrings.Octave=0",
                              "Name=A2\r\nStrings.Registration=0\r\nStrings.Octave=-3")),
         nullptr,
         "Clamped to the range: A1 Strings.Registration=999 to 127, A2 Strings.Octave=-3 to 0."},
        {"a dump byte over 127", "loud.syx", Content(Bytes(BuildDump(loud, 0, 0))), nullptr,
         "Clamped to the range: A1 Strings.Registration=231 to 127."},
        {"many values clamped", "many.syx",
         [&loud](const QString& path) {
             // Seven dumps give one clamped value each; the report spells out five and counts the
             // other 2.
             QByteArray dumps;
             for (int slot = 0; slot < 7; ++slot)
                 dumps += Bytes(BuildDump(loud, slot, 0));
             WriteFileBytes(path, dumps);
         },
         nullptr,
         "Clamped to the range: A1 Strings.Registration=231 to 127, A2 Strings.Registration=231 "
         "to 127, A3 Strings.Registration=231 to 127, A4 Strings.Registration=231 to 127, B1 "
         "Strings.Registration=231 to 127, 2 more."},
        {"last dump cut short", "cut.syx", Content(Dumps(3).chopped(12)), nullptr,
         "The file ends inside the dump for A3, after 20 of its 32 bytes; it is not read."},
        {"cut before its number", "early.syx", Content(Dumps(2) + Dumps(1).left(4)), nullptr,
         "The file ends inside a sound dump, after 4 of its 32 bytes; it is not read."},
        {"foreign message without an end", "foreign.syx",
         Content(Dumps(1) + QByteArray("\xF0\x43\x10\x01\x02", 5)), nullptr,
         "The file ends inside a message of 5 bytes that has no end; it is not read."},
    };
    // All rows share the folder, so each needs a file name of its own.
    QTemporaryDir folder;
    for (const ReadCase& each : cases) {
        SCOPED_TRACE(each.Name);
        const QString path = folder.filePath(QLatin1String(each.File));
        each.Make(path);
        XSynthesizer bank;
        try {
            const XImportResult result = ReadBank(bank, path, 0);
            // Reached when nothing was thrown, so a row that expects an error fails here.
            EXPECT_EQ(each.Error, nullptr) << "read without an error";
            EXPECT_EQ(result.Report.Text(), QLatin1String(each.Report));
        } catch (const std::runtime_error& error) {
            const QString text = QString::fromUtf8(error.what());
            // Stops before the null Error of a row that should have been read is used below.
            ASSERT_NE(each.Error, nullptr) << text.toStdString();
            EXPECT_TRUE(text.contains(path) && text.endsWith(QLatin1String(each.Error)))
                << text.toStdString();
        }
        // Checked after a refusal as well as after a read: a byte over 127 would be taken for a
        // status byte inside a dump.
        for (const XPatch& patch : bank.Patches) {
            for (std::uint8_t byte : patch.Data)
                EXPECT_LE(byte, 127);
        }
    }
}
