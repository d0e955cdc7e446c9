/*
 * Writes small bank files into a temporary folder, scans them into a SQLite index and checks what
 * the index gives back: which files were read again, how damaged ones are reported, and how
 * patches are ordered, tagged and grouped. Data goes from WriteBank to disk, through ScanLibrary
 * into Database, and out through Files(). Tags and favourites are set by a patch's bytes rather
 * than its place, which is why some tests compare Data before anything else. The last test needs
 * no files and matches queries against one patch made in memory.
 */
#include "library/LibraryFileReader.h"
#include "library/XLibraryDatabase.h"
#include "library/XLibraryQuery.h"
#include "library/XLibraryScan.h"
#include "model/BankFormat.h"
#include "model/SysExFile.h"
#include "model/XSynthesizer.h"
#include "util/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class LibraryTest : public ::testing::Test {
protected:
    QString PathOf(const QString& name) const { return Folder.filePath(name); }

    // A bank whose slot A1 is named Name and has Registration at Registration.
    void WriteBank(const QString& name, const QString& patchName, std::uint8_t registration) {
        // The other eleven slots keep what a new XSynthesizer holds, so two banks written here
        // differ in slot A1 alone.
        XSynthesizer bank;
        bank.Patches[0].Name = patchName;
        bank.Patches[0].Registration() = registration;
        // The name may hold a subfolder, as "sub/more.syx" does, and opening a file for writing
        // does not create its folder.
        QDir().mkpath(QFileInfo(PathOf(name)).absolutePath());
        ::WriteBank(bank, PathOf(name));
    }

    // Goes through the index rather than reading the banks directly, so a test sees what was
    // stored. Calling it again after changing the folder acts as a rescan.
    std::vector<XLibraryFile> Scan() {
        ScanLibrary(Database, {Folder.path()});
        return Database.Files();
    }

    // The pointers lead into the vector passed in, so it must outlive the result and must not be
    // changed meanwhile. A temporary such as AllPatches(Scan()) would leave them dangling once the
    // statement ends.
    std::vector<const XLibraryPatch*> AllPatches(const std::vector<XLibraryFile>& files) {
        std::vector<const XLibraryPatch*> patches;
        for (const XLibraryFile& file : files)
            for (const XLibraryPatch& patch : file.Patches)
                patches.push_back(&patch);
        return patches;
    }

    QTemporaryDir Folder;
    // The index lies outside the scanned folder, so its own file cannot affect the counts of a
    // scan.
    QTemporaryDir DataFolder;
    // Declared after DataFolder because its initializer asks that member for the path. Members are
    // destroyed in reverse, so the database also goes before its folder is deleted.
    XLibraryDatabase Database{DataFolder.filePath("library.sqlite")};
};

TEST_F(LibraryTest, ScanReadsNewFilesSkipsUnchangedOnesAndForgetsRemovedOnes) {
    WriteBank("strings.cvb", "Warm Strings", 64);
    WriteBank("sub/more.syx", "ignored", 0);
    // The name contains ".cvb" but does not end in it. Both counts below stay at 2, so the ending
    // decides and not a match somewhere in the name.
    QFile other(PathOf("notes.cvb.bak"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    XScanResult first = ScanLibrary(Database, {Folder.path()});
    EXPECT_EQ(first.Files, 2);
    EXPECT_EQ(first.Read, 2);

    XScanResult second = ScanLibrary(Database, {Folder.path()});
    EXPECT_EQ(second.Read, 0) << "unchanged files come from the cache";

    QFile::remove(PathOf("sub/more.syx"));
    WriteBank("strings.cvb", "Cold Strings", 10);
    QFile changed(PathOf("strings.cvb"));
    ASSERT_TRUE(changed.open(QIODevice::ReadWrite));
    // The new name is as long as the old one, so the size may not give the change away, and a
    // rewrite within the clock's resolution could keep the old time. Moving the time five seconds
    // ahead makes the file differ for certain.
    changed.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    changed.close();
    XScanResult third = ScanLibrary(Database, {Folder.path()});
    EXPECT_EQ(third.Removed, 1);
    EXPECT_EQ(third.Read, 1);
    const std::vector<XLibraryFile> files = Database.Files();
    ASSERT_EQ(files.size(), 1u);
    ASSERT_EQ(files[0].Patches.size(), 12u);
    EXPECT_EQ(files[0].Patches[0].Name, "Cold Strings");
    // WriteBank was given 10 in place of 64, so the first byte shows that the sound was read again
    // and not just the name.
    EXPECT_EQ(files[0].Patches[0].Data[0], 10);
    EXPECT_EQ(files[0].Patches[0].File, QFileInfo(PathOf("strings.cvb")).absoluteFilePath());
}

TEST_F(LibraryTest, UnreadableFilesAreListedWithTheirErrors) {
    struct Case {
        const char* Name;
        QByteArray Content;
        std::size_t Patches;
    } cases[] = {
        {"random.syx", QByteArray("\x01\x02\x03 not a dump"), 0},
        {"empty.syx", QByteArray(), 0},
        {"picture.cvb", QByteArray("\x89PNG\r\n"), 0},
    };
    for (const Case& each : cases) {
        // The file is closed, and its content flushed, when this object goes at the end of each
        // round. The scan after the loop therefore sees the full content.
        QFile file(PathOf(each.Name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(each.Content);
    }
    XSynthesizer bank;
    QByteArray dumps = ExportBank(bank);
    // Each dump is 32 bytes long, so 2 * 32 + 20 is byte 84, which is byte 20 of the third dump.
    // Flipping its lowest bit changes the sum while the length and the framing stay as they were.
    dumps[2 * 32 + 20] = char(dumps[2 * 32 + 20] ^ 1); // the third dump's checksum no longer fits
    WriteFileBytes(PathOf("damaged.syx"), dumps);

    const std::vector<XLibraryFile> files = Scan();
    ASSERT_EQ(files.size(), 4u);
    for (const XLibraryFile& file : files) {
        EXPECT_FALSE(file.Error.isEmpty()) << file.Path.toStdString();
        EXPECT_FALSE(file.Error.contains(file.Path))
            << "shown beside its name: " << file.Error.toStdString();
    }
    // Files come back in path order, which puts damaged.syx first, before empty.syx, picture.cvb
    // and random.syx. Dumps 0 and 1 were complete before the third failed, hence two patches.
    EXPECT_EQ(files[0].Patches.size(), 2u) << "the dumps before the bad one are still listed";
    for (std::size_t at = 1; at < files.size(); ++at)
        EXPECT_EQ(files[at].Patches.size(), 0u) << files[at].Path.toStdString();
}

// Rows stored out of the files' order (a file stored again lands after the others) come back
// by path and slot, and the columns keep the types every version of the program reads.
TEST_F(LibraryTest, StoredFilesComeBackByPathAndSlotInTheTypesOfTheIndex) {
    const auto patch = [](const QString& file, int slot, const QString& name) {
        XLibraryPatch made{file, slot, name, {}, {}, false};
        // The first and last of the 17 bytes are set from the slot and the name's length, so the
        // patches have different sounds. Were they equal, a tag set on one would show on the
        // other, because tags go by bytes.
        made.Data[0] = std::uint8_t(slot);
        made.Data[16] = std::uint8_t(name.size());
        return made;
    };
    const QString zeta = "/b/zeta.cvb";
    XLibraryFile later{zeta, 10, 20, {}, {patch(zeta, 9, "Old")}};
    XLibraryFile first{"/a/alpha.syx", 30, 40, "Cut short.", {}};
    Database.StoreFiles({later, first});
    // The second store replaces the patches of the same path. "Old" in slot 9 has to vanish, and
    // slot 5 is given before slot 0 so that the order of storing differs from the order expected
    // back.
    later.Patches = {patch(zeta, 5, "Chœur Ünd 音"), patch(zeta, 0, "Bass")};
    Database.StoreFiles({later});
    Database.SetTags(later.Patches[0].Data, {"warm", "airy"});
    Database.SetFavourite(later.Patches[1].Data, true);

    const std::vector<XLibraryFile> files = Database.Files();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].Path, "/a/alpha.syx");
    EXPECT_EQ(files[0].Error, "Cut short.");
    EXPECT_TRUE(files[0].Patches.empty());
    EXPECT_EQ(files[1].Size, 10);
    EXPECT_EQ(files[1].ModifiedMs, 20);
    ASSERT_EQ(files[1].Patches.size(), 2u);
    const XLibraryPatch& bass = files[1].Patches[0];
    const XLibraryPatch& choir = files[1].Patches[1];
    EXPECT_EQ(bass.Slot, 0);
    EXPECT_EQ(bass.File, zeta);
    EXPECT_TRUE(bass.Favourite);
    EXPECT_TRUE(bass.Tags.isEmpty());
    EXPECT_EQ(choir.Name, "Chœur Ünd 音");
    EXPECT_EQ(choir.Data, later.Patches[0].Data);
    // The tags were set as "warm", "airy" and come back sorted.
    EXPECT_EQ(choir.Tags, QStringList({"airy", "warm"}));
    EXPECT_FALSE(choir.Favourite);

    // A connection of its own reads the file as plain SQLite, so the column types are checked
    // without the help of XLibraryDatabase.
    auto plain = QSqlDatabase::addDatabase("QSQLITE", "plain reader");
    plain.setDatabaseName(Database.Path());
    ASSERT_TRUE(plain.open());
    {
        QSqlQuery types(plain);
        // DISTINCT folds the rows into one as long as they share their types, and the second
        // next() checks that no other combination exists. The join leaves out alpha.syx, which has
        // no patches.
        ASSERT_TRUE(types.exec("SELECT DISTINCT typeof(p.path), typeof(p.slot), typeof(p.name), "
                               "typeof(p.data), length(p.data), typeof(f.size), "
                               "typeof(f.modified) FROM patches p JOIN files f USING (path)"));
        ASSERT_TRUE(types.next());
        QStringList row;
        for (int column = 0; column < 7; ++column)
            row.append(types.value(column).toString());
        EXPECT_EQ(row, QStringList({"text", "integer", "text", "blob", "17", "integer",
                                    "integer"}));
        EXPECT_FALSE(types.next());
    }
    plain.close();
    plain = QSqlDatabase();
    QSqlDatabase::removeDatabase("plain reader");
}

TEST_F(LibraryTest, TagsAndFavouritesFollowAPatchIntoAnotherFileAndSlot) {
    WriteBank("first.cvb", "Moving Pad", 99);
    std::vector<XLibraryFile> files = Scan();
    // Copied out, because files is replaced by the second scan while these bytes are still needed.
    const XPatchData moving = files[0].Patches[0].Data;
    // The blanks around "warm" and the empty tag are given on purpose: the index trims the one and
    // drops the other, leaving "pad" and "warm".
    Database.SetTags(moving, {"pad", " warm ", ""});
    Database.SetFavourite(moving, true);

    XSynthesizer bank;
    // Another name, slot and file format, but the same Registration of 99 on an otherwise new
    // patch. The bytes therefore match those tagged before, and the name takes no part in it.
    bank.Patches[7].Name = "Moved Pad";
    bank.Patches[7].Registration() = 99;
    ::WriteBank(bank, PathOf("second.syx"));
    QFile::remove(PathOf("first.cvb"));
    files = Scan();
    ASSERT_EQ(files.size(), 1u);
    const XLibraryPatch& moved = files[0].Patches[7];
    EXPECT_EQ(moved.Data, moving);
    EXPECT_EQ(moved.Tags, QStringList({"pad", "warm"}));
    EXPECT_TRUE(moved.Favourite);
    // Slot A1 of the new file holds a default sound, so it must not inherit the marks from the A1
    // of the removed file.
    EXPECT_TRUE(files[0].Patches[0].Tags.isEmpty());
    EXPECT_FALSE(files[0].Patches[0].Favourite);
}

TEST_F(LibraryTest, DuplicatesAreGroupedByTheirBytesWhateverTheirNames) {
    WriteBank("a.cvb", "One", 5);
    WriteBank("b.cvb", "Other Name", 5);
    const std::vector<XLibraryFile> files = Scan();
    // The groups hold pointers into files, which has to stay alive until the last check.
    const auto groups = DuplicateGroups(AllPatches(files));
    // A1 of both banks holds the same bytes; B1..C4 are default patches in both.
    ASSERT_FALSE(groups.empty());
    EXPECT_EQ(groups[0].size(), 2u);
    // Within a group the patches keep the order they were passed in, so a.cvb comes before b.cvb.
    EXPECT_EQ(groups[0][0]->Name, "One");
    EXPECT_EQ(groups[0][1]->Name, "Other Name");
    for (const auto& group : groups)
        EXPECT_GE(group.size(), 2u);
}

// Words are matched without regard to case, and each may be found in a different field: "strings
// orchestra" takes one from the name and one from the path. A missing word fails the query, as in
// "big brass". A filter compares the whole shown value, so "ensemble=chorus" does not match
// "Strings+Chorus", and an unknown parameter such as Colour matches nothing.
TEST(LibraryQuery, MatchesWordsOverNameFileAndTagsAndFiltersByShownValues) {
    XSynthesizer bank;
    XLibraryPatch patch{"/banks/Orchestra.cvb",     3,        "Big Strings",
                        PatchData(bank.Patches[0]), {"lush"}, false};
    patch.Data[1] = 1; // Octave "Both"
    patch.Data[2] = 1; // Ensemble "Strings+Chorus"
    patch.Data[0] = 64;
    struct Case {
        const char* Query;
        bool Matches;
    } cases[] = {
        {"", true},
        {"big", true},
        {"strings orchestra", true},
        {"LUSH", true},
        {"big brass", false},
        {"Ensemble=Strings+Chorus", true},
        {"ensemble=chorus", false},
        {"Ensemble=on", true},
        {"Octave=Both big", true},
        {"Octave=Base", false},
        {"Registration=64", true},
        {"Colour=Red", false},
    };
    for (const Case& each : cases)
        EXPECT_EQ(XLibraryQuery(each.Query).Matches(patch), each.Matches) << each.Query;
}

} // namespace
