/*
 * These tests run the library index, an SQLite file, against real bank files in temporary folders.
 * ScanLibrary walks the folders and stores each file with its patches or its error, while tags,
 * favourites, ratings and hidden marks are stored by patch bytes and so outlive a rebuild. A text
 * copy beside the index holds those marks and the folder list, and a damaged index is restored
 * from it. Several tests open more than one connection to the same path, to check writes that
 * compete, wait for a lock or meet a replaced file.
 */
#include "library/LibraryFolders.h"
#include "library/LibraryUserFile.h"
#include "library/XLibraryDatabase.h"
#include "library/XLibraryScan.h"
#include "library/XLibraryWriter.h"
#include "model/BankFormat.h"
#include "model/XSynthesizer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Makes patch bytes that differ for each seed from 0 to 16383, after which they repeat. Marks are
// looked up by these bytes, so two patches with equal bytes would share their tags and spoil the
// checks.
XPatchData PatchBytes(int seed) {
    // Bytes 1, 2, 3, 8 and 10 are lists and switches, whose values the readers clamp to a few.
    XPatchData data{};
    // The modulo keeps each byte within 0 to 127: seed 20 and byte 5 give 145 % 128 = 17.
    for (const std::size_t knob : {5, 6, 7, 9, 11, 12, 13, 14, 15, 16})
        data[knob] = std::uint8_t((seed * 7 + int(knob)) % 128);
    // Bytes 0 and 4 hold the seed as two base-128 digits, which is what makes it unique. Seed 300
    // gives 44 and 2, as 2 * 128 + 44 = 300.
    data[0] = std::uint8_t(seed % 128);
    data[4] = std::uint8_t(seed / 128 % 128);
    return data;
}

class LibraryIndexTest : public ::testing::Test {
protected:
    // A new index takes its first folder list from the settings, so they are emptied before and
    // after each test. Otherwise the folders set by one test would turn up in the index of the
    // next.
    void SetUp() override { SetLibraryFolders({}); }
    void TearDown() override { SetLibraryFolders({}); }

    QString IndexPath() const { return Data.filePath("library.sqlite"); }

    // Writes count banks whose patch seeds run on from file to file: slot s of file f has seed f *
    // PatchCount + s. PatchBytes(0) is thus the first patch of bank0.cvb, and a test can name a
    // stored patch by its seed alone.
    void WriteBanks(int count, const QString& sub = "banks") const {
        XSynthesizer bank;
        QDir().mkpath(Folder.filePath(sub));
        for (int file = 0; file < count; ++file) {
            for (int slot = 0; slot < PatchCount; ++slot)
                bank.Patches[slot].Data = PatchBytes(file * PatchCount + slot);
            bank.Patches[0].Name = QStringLiteral("Bank %1").arg(file);
            WriteBank(bank, Folder.filePath(sub + QStringLiteral("/bank%1.cvb").arg(file)));
        }
    }

    // Must name the same subfolder as the default of WriteBanks, or a scan would find nothing.
    QStringList Banks() const { return {Folder.filePath("banks")}; }

    QTemporaryDir Folder;
    QTemporaryDir Data;
};

// Adds up the patches file by file, so a sound held by two files counts twice.
std::size_t PatchCountOf(const std::vector<XLibraryFile>& files) {
    std::size_t patches = 0;
    for (const XLibraryFile& file : files)
        patches += file.Patches.size();
    return patches;
}

// The editor's scan and a second program's tag writes on one index at once: both finish, and
// every tag is there at the end.
TEST_F(LibraryIndexTest, TwoWritersAtOnceBothFinishAndNoTagIsLost) {
    WriteBanks(600);
    // Each tag write rewrites the text copy and syncs it to disk, so keep them few.
    constexpr int Tagged = 60;
    // An exception that leaves a std::thread ends the whole program, so each thread catches its
    // own and keeps the text here. The strings need no lock because they are read only after both
    // joins.
    std::string scanFailed;
    std::string tagsFailed;
    std::thread scanner([&] {
        try {
            // Each thread opens its own XLibraryDatabase, so the two meet only in the index file,
            // as two programs would.
            XLibraryDatabase own(IndexPath());
            ScanLibrary(own, Banks());
        } catch (const std::exception& error) {
            scanFailed = error.what();
        }
    });
    std::thread tagger([&] {
        try {
            XLibraryDatabase own(IndexPath());
            for (int patch = 0; patch < Tagged; ++patch) {
                // Seeds 0 to 59 are also among the patches being scanned, so both threads write
                // about the same sounds.
                own.SetTags(PatchBytes(patch), {QStringLiteral("tag%1").arg(patch)});
                own.SetFavourite(PatchBytes(patch), patch % 2 == 0);
            }
        } catch (const std::exception& error) {
            tagsFailed = error.what();
        }
    });
    scanner.join();
    tagger.join();
    EXPECT_EQ(scanFailed, "");
    EXPECT_EQ(tagsFailed, "");

    // Reads through a new connection, so the checks see what reached the file and not what a
    // writer held in memory.
    XLibraryDatabase database(IndexPath());
    const std::vector<XLibraryFile> files = database.Files();
    EXPECT_EQ(PatchCountOf(files), 600u * PatchCount);
    for (int patch = 0; patch < Tagged; ++patch) {
        EXPECT_EQ(database.Tags(PatchBytes(patch)),
                  QStringList{QStringLiteral("tag%1").arg(patch)});
        EXPECT_EQ(database.Favourite(PatchBytes(patch)), patch % 2 == 0);
    }
}

// Holds the index's write lock as another program would, until released.
class XLockHolder {
public:
    // BEGIN IMMEDIATE takes SQLite's write lock at once, whereas a plain BEGIN would wait for the
    // first statement and leave the index free until then.
    explicit XLockHolder(const QString& path) {
        auto database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Name);
        database.setDatabaseName(path);
        EXPECT_TRUE(database.open());
        EXPECT_TRUE(QSqlQuery(database).exec(QStringLiteral("BEGIN IMMEDIATE")));
    }
    // The flag lets a test release the lock early and the destructor call this again without
    // touching a connection that is already removed.
    void Release() {
        if (Released)
            return;
        Released = true;
        {
            // The inner block ends the life of this handle before removeDatabase, since Qt expects
            // no QSqlDatabase or query to use a connection when it is removed.
            auto database = QSqlDatabase::database(Name);
            QSqlQuery(database).exec(QStringLiteral("COMMIT"));
            database.close();
        }
        QSqlDatabase::removeDatabase(Name);
    }
    ~XLockHolder() { Release(); }

private:
    // The connection name is fixed, so only one holder may exist at a time: Qt replaces a
    // connection when another is added under its name.
    const QString Name = QStringLiteral("lock holder");
    bool Released = false;
};

// Runs the event loop until count reports have arrived or 20 seconds have passed. A timeout is not
// signalled, so callers must check the size before they index into the vector.
std::vector<XLibraryWriteResult> WaitForReports(std::vector<XLibraryWriteResult>& reports,
                                                std::size_t count) {
    QDeadlineTimer deadline(20000);
    while (reports.size() < count && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return reports;
}

TEST_F(LibraryIndexTest, AWriteOnABusyIndexSaysWhyKeepsTheStoredValueAndLandsWhenFree) {
    XLibraryDatabase database(IndexPath());
    // This has to be stored before the lock is taken, as it is the value the failed write must
    // report back.
    database.SetTags(PatchBytes(1), {"old"});
    QObject context;
    std::vector<XLibraryWriteResult> reports;
    XLibraryWriter writer(IndexPath(), &context,
                          [&](const XLibraryWriteResult& result) { reports.push_back(result); });
    XLockHolder other(IndexPath());

    writer.SetTags(PatchBytes(1), {"new"});
    WaitForReports(reports, 1);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_FALSE(reports[0].Saved);
    EXPECT_TRUE(reports[0].Reason.contains("database is locked"))
        << reports[0].Reason.toStdString();
    EXPECT_TRUE(reports[0].Reason.contains(IndexPath()));
    // The path appears once, so the layers that pass the error on must not each add it.
    EXPECT_EQ(reports[0].Reason.count(IndexPath()), 1);
    EXPECT_TRUE(reports[0].StoredKnown);
    EXPECT_EQ(reports[0].StoredTags, QStringList{"old"});

    // No second SetTags follows. The refused write stays with the writer, which tries it again and
    // reports a second time once the lock is free.
    other.Release();
    WaitForReports(reports, 2);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_TRUE(reports[1].Saved);
    EXPECT_EQ(reports[1].Write.Tags, QStringList{"new"});
    EXPECT_EQ(database.Tags(PatchBytes(1)), QStringList{"new"});
}

TEST_F(LibraryIndexTest, WritesHandedInJustBeforeTheWriterClosesAreStored) {
    QObject context;
    {
        // The block destroys the writer right after the writes are handed in, so its destructor
        // must not return before they are stored. The index is opened only afterwards.
        XLibraryWriter writer(IndexPath(), &context, [](const XLibraryWriteResult&) {});
        writer.SetFavourite(PatchBytes(3), true);
        writer.SetTags(PatchBytes(3), {"last"});
    }
    XLibraryDatabase database(IndexPath());
    EXPECT_TRUE(database.Favourite(PatchBytes(3)));
    EXPECT_EQ(database.Tags(PatchBytes(3)), QStringList{"last"});
}

// Damage of the header (no database at all) and of the pages behind it (found on reading).
TEST_F(LibraryIndexTest, ADamagedIndexIsMovedAsideAndRebuiltWithTheTagsFromTheTextCopy) {
    for (const qint64 offset : {qint64(0), qint64(4096)}) {
        SCOPED_TRACE(offset);
        // The second round needs an empty folder, or the damaged index set aside in the first
        // would be counted again below.
        QDir(Data.path()).removeRecursively();
        QDir().mkpath(Data.path());
        WriteBanks(40);
        {
            XLibraryDatabase database(IndexPath());
            // SetUp emptied the settings, so after the damage this folder can come back only
            // through the text copy.
            database.AddFolder(Banks()[0]);
            ScanLibrary(database, database.Folders());
            database.SetTags(PatchBytes(5), {"kept"});
            database.SetFavourite(PatchBytes(6), true);
            database.SetRating(PatchBytes(7), 3);
            database.SetHidden(PatchBytes(8), true);
        }
        QFile file(IndexPath());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek(offset);
        // Overwrites everything from the offset to the end and keeps the file's length. SQLite's
        // header is the first 100 bytes, so offset 4096 leaves it whole.
        file.write(QByteArray(file.size() - offset, '\xA5'));
        file.close();
        // Taken before the index is opened again, because opening may already move the file aside.
        const QByteArray damagedBytes = [&] {
            QFile copy(IndexPath());
            copy.open(QIODevice::ReadOnly);
            return copy.readAll();
        }();

        XLibraryDatabase database(IndexPath());
        // Damage shows in one of two ways: opening notices it and leaves a notice, or the first
        // read throws an error of kind Damaged. Both messages must pass the same checks below.
        QString message = database.Notice();
        if (message.isEmpty()) {
            try {
                database.Files();
                ADD_FAILURE() << "the damage went unnoticed";
            } catch (const XLibraryError& error) {
                EXPECT_EQ(error.Kind, XLibraryError::XKind::Damaged);
                message = QString::fromStdString(error.what());
            }
        }
        const QStringList aside =
            QDir(Data.path()).entryList({"library.damaged-*.sqlite"}, QDir::Files);
        ASSERT_EQ(aside.size(), 1) << message.toStdString();
        QFile moved(Data.filePath(aside[0]));
        ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
        EXPECT_EQ(moved.readAll(), damagedBytes) << "the damaged index is kept as it was";
        EXPECT_TRUE(message.contains(Data.filePath(aside[0]))) << message.toStdString();
        EXPECT_EQ(message.count(IndexPath() + ":"), 1) << message.toStdString();

        // The folder list is back before any scan, while the patches return only with the scan
        // that follows.
        EXPECT_EQ(database.Folders(), Banks());
        ScanLibrary(database, database.Folders());
        const std::vector<XLibraryFile> files = database.Files();
        EXPECT_EQ(PatchCountOf(files), 40u * PatchCount);
        EXPECT_EQ(database.Tags(PatchBytes(5)), QStringList{"kept"});
        EXPECT_TRUE(database.Favourite(PatchBytes(6)));
        EXPECT_EQ(database.Rating(PatchBytes(7)), 3);
        EXPECT_TRUE(database.Hidden(PatchBytes(8)));
    }
}

// Another connection moved a damaged index aside and made a new one: a write of a connection
// still open on the old file lands in the new one.
TEST_F(LibraryIndexTest, AWriteAfterTheIndexWasReplacedLandsInTheNewOne) {
    XLibraryDatabase open(IndexPath());
    open.SetTags(PatchBytes(1), {"before"});
    // On a POSIX system an open connection follows the renamed file, so without a check of the
    // path its next write would go to the file that was moved aside.
    ASSERT_TRUE(QFile::rename(IndexPath(), Data.filePath("library.damaged-test.sqlite")));
    // SQLite keeps recent writes in these side files while a connection is open, so they move
    // along with the index. The results are not checked because the files need not exist.
    QFile::rename(IndexPath() + "-wal", Data.filePath("library.damaged-test.sqlite-wal"));
    QFile::rename(IndexPath() + "-shm", Data.filePath("library.damaged-test.sqlite-shm"));
    // The temporary creates the new index and closes it at the end of the statement.
    XLibraryDatabase(IndexPath()).SetTags(PatchBytes(2), {"new index"});

    open.SetTags(PatchBytes(3), {"after"});
    XLibraryDatabase reopened(IndexPath());
    EXPECT_EQ(reopened.Tags(PatchBytes(3)), QStringList{"after"});
    EXPECT_EQ(reopened.Tags(PatchBytes(2)), QStringList{"new index"});
}

TEST_F(LibraryIndexTest, TheFolderListLivesInTheIndexAndComesFromTheSettingsOnce) {
    SetLibraryFolders({"/srv/old", "/srv/older"});
    {
        XLibraryDatabase database(IndexPath());
        EXPECT_EQ(database.Folders(), QStringList({"/srv/old", "/srv/older"}));
        // The trailing slash is dropped before the folder is stored, so adding the same folder
        // without it is refused as a duplicate.
        EXPECT_TRUE(database.AddFolder("/srv/new/"));
        EXPECT_FALSE(database.AddFolder("/srv/new"));
        EXPECT_TRUE(database.RemoveFolder("/srv/old"));
    }
    SetLibraryFolders({});
    XLibraryDatabase database(IndexPath());
    EXPECT_EQ(database.Folders(), QStringList({"/srv/older", "/srv/new"}))
        << "settings without the list leave the index's list alone";
    // The text copy must follow each change of the list, since a rebuild takes the folders from
    // it.
    const auto kept = ReadLibraryUserFile(LibraryUserFilePath(IndexPath()));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->Folders, database.Folders());
}

TEST_F(LibraryIndexTest, NamesThatAreNotUtf8AndEntriesThatCannotBeReadAreListed) {
    WriteBanks(1);
    const QByteArray banks = QFile::encodeName(Banks()[0]);
    // Works on raw bytes with the POSIX call, because a QString could not carry a name that is not
    // UTF-8 unchanged.
    const auto make = [&](const QByteArray& name) {
        const int descriptor = ::open((banks + '/' + name).constData(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(descriptor, 0);
        ::close(descriptor);
    };
    make("caf\xE9.cvb");
    ASSERT_EQ(::mkdir((banks + "/d\xFCr").constData(), 0755), 0);
    // Opening a FIFO to read would wait for a writer, and the link to /dev/zero below never
    // reaches an end. The scan has to tell both by their type instead of reading them.
    ASSERT_EQ(::mkfifo((banks + "/pipe.syx").constData(), 0644), 0);
    ASSERT_EQ(::symlink("/dev/zero", (banks + "/zero.cvb").constData()), 0);
    ASSERT_EQ(::symlink("/nowhere", (banks + "/gone.cvb").constData()), 0);

    struct Case {
        QString Name;
        QString Error;
    };
    // The entries stand in name order because they are compared with Files() by position. A byte
    // that is not UTF-8 is listed as an escape, such as \xE9.
    std::vector<Case> cases{
        {"bank0.cvb", {}},        {"caf\\xE9.cvb", "not UTF-8"},
        {"d\\xFCr", "not UTF-8"}, {"gone.cvb", "No such file"},
        {"pipe.syx", "a FIFO"},   {"zero.cvb", "a device"},
    };
    if (::geteuid() != 0) { // permissions do not stop root
        make("locked.cvb");
        ::chmod((banks + "/locked.cvb").constData(), 0);
        ASSERT_EQ(::mkdir((banks + "/shut").constData(), 0), 0);
        cases.push_back({"locked.cvb", "Permission denied"});
        cases.push_back({"shut", "Permission denied"});
        // The two cases were added at the end, so the list is sorted again to match the order of
        // Files().
        std::sort(cases.begin(), cases.end(),
                  [](const Case& a, const Case& b) { return a.Name < b.Name; });
    }
    XLibraryDatabase database(IndexPath());
    ScanLibrary(database, Banks());
    const std::vector<XLibraryFile> files = database.Files();
    ASSERT_EQ(files.size(), cases.size());
    for (std::size_t at = 0; at < cases.size(); ++at) {
        EXPECT_EQ(files[at].Path, Banks()[0] + "/" + cases[at].Name);
        if (cases[at].Error.isEmpty())
            EXPECT_TRUE(files[at].Error.isEmpty()) << files[at].Error.toStdString();
        else
            EXPECT_TRUE(files[at].Error.contains(cases[at].Error)) << files[at].Error.toStdString();
    }
}

// The scan stores in batches of at most 256 files, while a file is read ahead on another thread.
TEST_F(LibraryIndexTest, ACutFileIsListedWithWhatItGaveAndTheWarning) {
    WriteBanks(1);
    const QString bank = Banks()[0] + "/bank0.cvb";
    QFile file(bank);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray whole = file.readAll();
    // Cuts the file 40 bytes into the part that starts with [Patch05], so the patches before it
    // are complete and the rest is missing.
    file.resize(whole.indexOf("[Patch05]") + 40);
    file.close();
    XLibraryDatabase database(IndexPath());
    ScanLibrary(database, Banks());
    const std::vector<XLibraryFile> files = database.Files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(files[0].Error.contains("B2")) << files[0].Error.toStdString();
    EXPECT_TRUE(files[0].Error.contains("C4")) << files[0].Error.toStdString();
    // The list keeps its full length even for a cut file, so a patch's position is still its slot.
    ASSERT_EQ(files[0].Patches.size(), std::size_t(PatchCount));
    EXPECT_EQ(files[0].Patches[0].Data, PatchBytes(0)) << "what came before the cut stays";
}

TEST_F(LibraryIndexTest, AStoppedScanEndsAtOnceAndKeepsWhatItStored) {
    WriteBanks(300);
    XLibraryDatabase database(IndexPath());
    std::stop_source stop;
    int reported = 0;
    // The first progress call asks for the stop, so the scan is interrupted at a known point,
    // after it has stored something.
    const XScanResult result = ScanLibrary(
        database, Banks(),
        [&](int, int) {
            ++reported;
            stop.request_stop();
        },
        stop.get_token());
    EXPECT_TRUE(result.Stopped);
    EXPECT_EQ(reported, 1) << "no progress after the stop";
    EXPECT_GE(result.Read, 1);
    // One batch holds at most 256 files, so 300 files cannot be done in the first and the stop has
    // work left to prevent.
    EXPECT_LE(result.Read, 256);
    EXPECT_EQ(database.Files().size(), std::size_t(result.Read));

    // A stop_source cannot be reset, so this scan starts with the stop already requested and must
    // read nothing.
    const XScanResult before = ScanLibrary(database, Banks(), {}, stop.get_token());
    EXPECT_TRUE(before.Stopped);
    EXPECT_EQ(before.Read, 0);
}

} // namespace
