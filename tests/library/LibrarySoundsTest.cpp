/*
 * These tests look up stored sounds by their patch bytes and keep the memories of each
 * synthesizer. Banks with chosen names, tones and file times are scanned into an index, which then
 * names a sound from the newest file that holds it. Memories are stored per synthesizer identity
 * and merged slot by slot with what is already there. The last test drops tables to imitate an
 * older index and checks that opening it adds them again.
 */
#include "library/XLibraryDatabase.h"
#include "library/XLibraryScan.h"
#include "model/BankFormat.h"
#include "model/XSynthesizer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class LibrarySounds : public ::testing::Test {
protected:
    QString IndexPath() const { return Data.filePath("library.sqlite"); }

    // A bank whose slot Slot holds Sound under Name, modified at Modified (seconds since the
    // epoch); the other slots keep their defaults.
    QString WriteSound(const QString& file, int slot, const QString& name, std::uint8_t sound,
                       qint64 modified) const {
        XSynthesizer bank;
        bank.Patches[std::size_t(slot)].Name = name;
        bank.Patches[std::size_t(slot)].Tone() = sound;
        const QString path = Folder.filePath(file);
        WriteBank(bank, path);
        QFile written(path);
        // ReadWrite opens the file without emptying it, and setFileTime needs an open file. The
        // time is set after the bank is written, as writing would change it again.
        written.open(QIODevice::ReadWrite);
        written.setFileTime(QDateTime::fromSecsSinceEpoch(modified),
                            QFileDevice::FileModificationTime);
        return path;
    }

    // Starts from the same defaults as WriteSound, so equal tones give equal bytes. The slot and
    // the name are not part of them: a sound written to slot 5 matches this one from slot 0.
    static XPatchData Sound(std::uint8_t tone) {
        XSynthesizer bank;
        bank.Patches[0].Tone() = tone;
        return PatchData(bank.Patches[0]);
    }

    QTemporaryDir Folder;
    QTemporaryDir Data;
};

TEST_F(LibrarySounds, AKnownSoundIsNamedFromTheNewestFileThatHoldsIt) {
    WriteSound("old.cvb", 2, "Old Name", 90, 1'000'000);
    const QString newer = WriteSound("new.cvb", 5, "Organ Blend", 90, 2'000'000);
    // The newest file of all holds another sound, so the choice must be made among the files with
    // the wanted sound and not over the whole library.
    WriteSound("other.cvb", 0, "Other", 91, 3'000'000);
    XLibraryDatabase database(IndexPath());
    ScanLibrary(database, {Folder.path()});

    // The answers come in the order asked, one for each request: the unknown 17 leaves an empty
    // place, and 90, asked twice, is answered twice.
    const auto known = database.KnownSounds({Sound(90), Sound(17), Sound(91), Sound(90)});
    ASSERT_EQ(known.size(), 4u);
    ASSERT_TRUE(known[0]);
    EXPECT_EQ(known[0]->Name, "Organ Blend");
    EXPECT_EQ(known[0]->File, newer);
    EXPECT_EQ(known[0]->Slot, 5);
    EXPECT_EQ(known[0]->Data, Sound(90));
    EXPECT_FALSE(known[1]) << "no file holds this sound";
    ASSERT_TRUE(known[2]);
    EXPECT_EQ(known[2]->Name, "Other");
    ASSERT_TRUE(known[3]);
    EXPECT_EQ(known[3]->File, newer);
    EXPECT_EQ(database.KnownSound(Sound(91))->Name, "Other");
    EXPECT_TRUE(database.KnownSounds({}).empty());
}

TEST_F(LibrarySounds, MemoriesArePerSynthesizerAndAMemoryGivenNothingKeepsWhatWasStored) {
    const XSynthesizerIdentity first{"Synth MIDI 1", 0};
    // Only the second part of the identity differs, which must be enough to keep the two sets of
    // memories apart.
    const XSynthesizerIdentity sameDeviceOtherId{"Synth MIDI 1", 3};
    {
        XLibraryDatabase database(IndexPath());
        XSynthesizerMemories bank;
        for (int slot = 0; slot < PatchCount; ++slot)
            bank[std::size_t(slot)] = XSynthesizerMemory{Sound(std::uint8_t(slot)), 1000 + slot};
        database.StoreMemories(first, bank);
        // Only slot 11 is filled here. The empty slots mean that nothing is known about them, not
        // that they should be cleared, so the earlier values must stay.
        XSynthesizerMemories one;
        one[11] = XSynthesizerMemory{Sound(99), 5000};
        database.StoreMemories(first, one);
        XSynthesizerMemories other;
        other[0] = XSynthesizerMemory{Sound(50), 4000};
        database.StoreMemories(sameDeviceOtherId, other);
    }
    XLibraryDatabase database(IndexPath());
    const XSynthesizerMemories stored = database.Memories(first);
    // Leaves out the last slot, which the second store replaced and which is checked on its own
    // below.
    for (int slot = 0; slot < PatchCount - 1; ++slot) {
        ASSERT_TRUE(stored[std::size_t(slot)]) << slot;
        EXPECT_EQ(stored[std::size_t(slot)]->Data, Sound(std::uint8_t(slot)));
        EXPECT_EQ(stored[std::size_t(slot)]->TimeMs, 1000 + slot);
    }
    EXPECT_EQ(stored[11], (XSynthesizerMemory{Sound(99), 5000}));
    const XSynthesizerMemories other = database.Memories(sameDeviceOtherId);
    EXPECT_EQ(other[0], (XSynthesizerMemory{Sound(50), 4000}));
    EXPECT_FALSE(other[1]) << "not seen yet";
    EXPECT_FALSE(database.Memories({"Never Seen", 0})[0]);
    EXPECT_EQ(database.Synthesizers(),
              (std::vector<XSynthesizerIdentity>{first, sameDeviceOtherId}));
}

// An index made before ratings and memories existed: opening it adds their tables and leaves
// what it held alone.
TEST_F(LibrarySounds, AnOlderIndexGetsTheNewTablesAndKeepsItsOwn) {
    {
        XLibraryDatabase database(IndexPath());
        database.SetTags(Sound(1), {"kept"});
    }
    {
        QSqlDatabase old = QSqlDatabase::addDatabase("QSQLITE", "old");
        old.setDatabaseName(IndexPath());
        ASSERT_TRUE(old.open());
        // The index was just made with all its tables, so dropping these leaves one that still
        // holds its tags but knows nothing of ratings, hidden marks or memories.
        for (const char* table : {"ratings", "hidden", "memories"})
            ASSERT_TRUE(QSqlQuery(old).exec(QStringLiteral("DROP TABLE %1").arg(table)));
        old.close();
    }
    // Comes after the block, when the handle is gone, as Qt requires before a connection is
    // removed.
    QSqlDatabase::removeDatabase("old");
    XLibraryDatabase database(IndexPath());
    EXPECT_EQ(database.Tags(Sound(1)), QStringList{"kept"});
    database.SetRating(Sound(1), 4);
    database.SetHidden(Sound(2), true);
    database.StoreMemories({"Synth", 0}, {XSynthesizerMemory{Sound(3), 7}});
    EXPECT_EQ(database.Rating(Sound(1)), 4);
    EXPECT_TRUE(database.Hidden(Sound(2)));
    EXPECT_FALSE(database.Hidden(Sound(1)));
    // A rating of 0 must replace the stored 4 and read back as 0.
    database.SetRating(Sound(1), 0);
    EXPECT_EQ(database.Rating(Sound(1)), 0);
    EXPECT_EQ(database.Memories({"Synth", 0})[0]->TimeMs, 7);
}

} // namespace
