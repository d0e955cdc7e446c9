/*
 * Keeps an SQLite index of library files and their patches, along with the user's folders, tags,
 * favourites, ratings and Hidden marks, and the memories of synthesizers. One connection is used
 * in two ways: cached Qt queries for small calls, and native statements on the same handle for
 * bulk reads and writes. Changes to the tables run inside Write, which also renews the text copy
 * beside the index when user data changes. Failed statements end in Fail, which throws; for damage
 * it first has Rebuild move the file aside and open a new one, which ends every statement and
 * transaction of the old connection.
 */
#include "library/XLibraryDatabase.h"

#include "library/LibraryFolders.h"
#include "library/XSqliteStatement.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDriver>
#include <QStandardPaths>
#include <QThread>
#include <QUuid>
#include <QVariant>
#include <algorithm>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Key in the meta table, written as the last step of CreateTables. While it is missing, Open runs
// CreateTables again.
const QString FoldersMigrated = QStringLiteral("folders-from-settings");

QByteArray Blob(const XPatchData& data) {
    return QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
}

// Shorter input is filled up with zeros and longer input is cut, so two different blobs can give
// the same data. Readers that match sounds by their bytes check the length first.
XPatchData FromBytes(std::span<const std::uint8_t> bytes) {
    XPatchData data{};
    std::copy_n(bytes.begin(), std::min(bytes.size(), data.size()), data.begin());
    return data;
}

XPatchData FromBlob(const QByteArray& blob) {
    return FromBytes(
        {reinterpret_cast<const std::uint8_t*>(blob.constData()), std::size_t(blob.size())});
}

using XTagged = std::pair<XPatchData, QString>;

// Tags holds every tag by the bytes it is kept by, sorted.
QStringList TagsOf(const std::vector<XTagged>& tags, const XPatchData& data) {
    QStringList found;
    // Pairs sort by their bytes first, so the tags of one patch lie in one run, and the search
    // finds its start.
    auto each = std::lower_bound(
        tags.begin(), tags.end(), data,
        [](const XTagged& tagged, const XPatchData& key) { return tagged.first < key; });
    for (; each != tags.end() && each->first == data; ++each)
        found.append(each->second);
    return found;
}

// Which file Path is now, so that a connection that finds damage moves aside only the file it
// opened, never a new index that another one made in its place.
quint64 Identity(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    // Device and inode in one number: device 1 and inode 5 give 2^40 + 5. A renamed file keeps its
    // number, while a new file made at the old path beside it has another. 0 stands for no file.
    return (quint64(status.st_dev) << 40) ^ quint64(status.st_ino);
}

// Held while a damaged index is moved aside and a new one made, so that two processes that
// find the damage at once move it once.
class XRebuildLock {
public:
    // The lock is on a file of its own, because the index is renamed while the lock is held. The
    // call waits until another holder lets go. If the lock file cannot be opened, Descriptor is
    // negative and the work goes on without a lock.
    explicit XRebuildLock(const QString& path)
        : Descriptor(::open(QFile::encodeName(path + QStringLiteral(".lock")).constData(),
                            O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
        if (Descriptor >= 0)
            ::flock(Descriptor, LOCK_EX);
    }
    // Closing the descriptor gives the lock up. The lock file stays: if it were removed, a process
    // already waiting on it and one that makes it anew would hold locks on two different files.
    ~XRebuildLock() {
        if (Descriptor >= 0)
            ::close(Descriptor);
    }
    // A copy would close the same descriptor a second time.
    XRebuildLock(const XRebuildLock&) = delete;
    XRebuildLock& operator=(const XRebuildLock&) = delete;

private:
    int Descriptor;
};

// For library.sqlite the name is library.damaged- with the time and .sqlite; when that is taken,
// as by a second move within the same second, -2 is added, then -3.
QString AsideName(const QString& path) {
    const QFileInfo index(path);
    const QString stem = index.absolutePath() + QLatin1Char('/') + index.completeBaseName() +
                         QStringLiteral(".damaged-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    QString aside = stem + QStringLiteral(".sqlite");
    for (int again = 2; QFileInfo::exists(aside); ++again)
        aside = stem + QStringLiteral("-%1.sqlite").arg(again);
    return aside;
}

} // namespace

// The path is made absolute so that later checks of the file do not depend on the working
// directory. Qt finds connections by name, so a name of its own lets several objects open the same
// index side by side.
XLibraryDatabase::XLibraryDatabase(const QString& databasePath, int busyWaitMilliseconds)
    : FilePath(QFileInfo(databasePath).absoluteFilePath()), BusyMilliseconds(busyWaitMilliseconds),
      ConnectionName(QUuid::createUuid().toString()) {
    // SQLite makes a missing file but not a missing folder.
    QDir().mkpath(QFileInfo(this->FilePath).absolutePath());
    try {
        Open();
    } catch (const XLibraryError& error) {
        // Damage found while opening was mended already: Notice() says how.
        if (error.Kind == XLibraryError::XKind::Damaged && !NoticeText.isEmpty())
            return;
        // The destructor does not run when a constructor throws, so the named connection has to be
        // removed here.
        Close();
        throw;
    }
}

XLibraryDatabase::~XLibraryDatabase() {
    Close();
}

// The editor's application data folder (its AppDataLocation), spelled out so that the tool,
// whose application name differs, opens the same database.
QString XLibraryDatabase::DefaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Corvanel/library.sqlite");
}

// Opens the connection and brings the tables up to date. Rebuild calls this too, and then damage
// found here is thrown on instead of starting another rebuild.
void XLibraryDatabase::Open() {
    Database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ConnectionName);
    Database.setDatabaseName(FilePath);
    Database.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyMilliseconds));
    if (!Database.open())
        Fail(Database.lastError());
    // The cast below is valid only when the variant holds exactly this pointer type.
    const QVariant handle = Database.driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw XLibraryError(XLibraryError::XKind::Other, FilePath,
                            QStringLiteral("the database driver is not SQLite's"));
    // Native statements use the connection of the Qt queries, so both take part in the same
    // transaction and see each other's uncommitted changes.
    Connection = *static_cast<sqlite3* const*>(handle.constData());
    // Noted before the first statement runs: if that one finds damage, MoveAside needs the
    // identity and moves nothing without it.
    FileIdentity = Identity(FilePath);
    UseWriteAheadLog();
    Exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    // Small checkpoints as the writes go, on the writing thread, so that closing after a scan
    // has little log left to copy into the index.
    Exec(QStringLiteral("PRAGMA wal_autocheckpoint=200"));
    // The meta table is looked for first, because selecting from a table that does not exist is an
    // error.
    bool hasMeta = false;
    bool migrated = false;
    Select(QStringLiteral("SELECT name FROM sqlite_master WHERE name = 'meta'"), {},
           [&](const QSqlQuery&) { hasMeta = true; });
    if (hasMeta)
        Select(QStringLiteral("SELECT 1 FROM meta WHERE key = ?"), {FoldersMigrated},
               [&](const QSqlQuery&) { migrated = true; });
    // Without a meta table the index is new and takes back the text copy. With the table but
    // without the key, missing tables are made and folders taken over, but the copy is not read.
    // With the key, only the newer tables are checked.
    if (!migrated)
        Write([&] { CreateTables(!hasMeta); }, true);
    else
        AddNewerTables();
}

// Tables that later versions added beside the first ones, made when an index made before them
// is opened, with what the text copy beside it holds of them.
void XLibraryDatabase::AddNewerTables() {
    // The newer tables are made in one transaction, so finding this one is enough to know that the
    // others exist.
    bool present = false;
    Select(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'memories'"), {},
           [&](const QSqlQuery&) { present = true; });
    if (present)
        return;
    // The import has to come before the end of Write, which writes the text copy anew from the
    // tables: ratings and Hidden marks held only in the copy would be lost otherwise. Folders,
    // tags and favourites are not imported, as this index has tables for them already.
    Write(
        [&] {
            CreateNewerTables();
            if (const auto kept = ReadLibraryUserFile(LibraryUserFilePath(FilePath)))
                ImportMarks(*kept);
        },
        true);
}

// Another connection may have made the tables since the caller looked; IF NOT EXISTS then lets
// this pass.
void XLibraryDatabase::CreateNewerTables() {
    Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS ratings (data BLOB PRIMARY KEY, "
                        "rating INTEGER)"));
    Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS hidden (data BLOB PRIMARY KEY)"));
    Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS memories (device TEXT, device_id INTEGER, "
                        "slot INTEGER, data BLOB, time INTEGER, "
                        "PRIMARY KEY (device, device_id, slot))"));
}

// Two connections that open a new index at once both switch it to write-ahead logging, and
// SQLite answers the second "busy" at once, without its busy wait: so wait here.
void XLibraryDatabase::UseWriteAheadLog() {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        try {
            Exec(QStringLiteral("PRAGMA journal_mode=WAL"));
            return;
        } catch (const XLibraryError& error) {
            // Only "busy" is tried again, and the time counts over all tries: with a limit of 100
            // ms and pauses of 5 ms there are about 20 at most. Other errors go to the caller at
            // once.
            if (error.Kind != XLibraryError::XKind::Busy || waited.elapsed() > BusyMilliseconds)
                throw;
        }
        QThread::msleep(5);
    }
}

// The order matters. Statements go before the connection they were prepared on, and Database gives
// up its handle before removeDatabase, since Qt wants no user of a connection left when it is
// removed. References got from Statement or Native are invalid afterwards.
void XLibraryDatabase::Close() {
    Statements.clear();
    NativeStatements.clear();
    Connection = nullptr;
    // A Write still on the call stack sees this in its catch block and sends no ROLLBACK to the
    // connection opened since.
    Writing = false;
    if (Database.isOpen())
        Database.close();
    Database = QSqlDatabase();
    QSqlDatabase::removeDatabase(ConnectionName);
}

// A new index takes back what the text copy beside it holds; then, once, an index without
// folders takes those of the editor's settings, where older versions kept them.
void XLibraryDatabase::CreateTables(bool fresh) {
    Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS files (path TEXT PRIMARY KEY, "
                        "size INTEGER, modified INTEGER, error TEXT)"));
    Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS patches (path TEXT, slot INTEGER, "
                        "name TEXT, data BLOB, PRIMARY KEY (path, slot))"));
    // Tags and favourites are kept by a patch's bytes, not by its file: they hold for the same
    // sound wherever it occurs, and stay when a file is scanned again or removed.
    Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS tags (data BLOB, tag TEXT, "
                        "PRIMARY KEY (data, tag))"));
    Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS favourites (data BLOB PRIMARY KEY)"));
    Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS folders (position INTEGER PRIMARY KEY, "
                        "path TEXT UNIQUE)"));
    Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT)"));
    CreateNewerTables();
    if (fresh) {
        if (const auto kept = ReadLibraryUserFile(LibraryUserFilePath(FilePath)))
            ImportUserData(*kept);
    }
    // Done after the import, so that folders from the text copy keep those of the settings out.
    if (Folders().isEmpty()) {
        for (const QString& folder : LibraryFolders())
            Exec(QStringLiteral("INSERT OR IGNORE INTO folders (path) VALUES (?)"), {folder});
    }
    // Part of the same transaction as all the above: if a step fails, the key is missing as well,
    // and the next Open starts over.
    Exec(QStringLiteral("INSERT OR REPLACE INTO meta VALUES (?, '1')"), {FoldersMigrated});
}

// Rows that exist already are kept, so importing the same data again changes nothing. It opens no
// transaction itself; CreateTables calls it inside a Write.
void XLibraryDatabase::ImportUserData(const XLibraryUserData& data) {
    // Position is left out and SQLite numbers it upwards, so the folders keep the order of the
    // list.
    for (const QString& folder : data.Folders)
        Exec(QStringLiteral("INSERT OR IGNORE INTO folders (path) VALUES (?)"), {folder});
    for (const auto& [patch, tags] : data.Tags) {
        for (const QString& tag : tags)
            Exec(QStringLiteral("INSERT OR IGNORE INTO tags VALUES (?, ?)"), {Blob(patch), tag});
    }
    for (const XPatchData& patch : data.Favourites)
        Exec(QStringLiteral("INSERT OR IGNORE INTO favourites VALUES (?)"), {Blob(patch)});
    ImportMarks(data);
}

// A rating already in the index wins over the one in the copy.
void XLibraryDatabase::ImportMarks(const XLibraryUserData& data) {
    for (const auto& [patch, rating] : data.Ratings)
        Exec(QStringLiteral("INSERT OR IGNORE INTO ratings VALUES (?, ?)"), {Blob(patch), rating});
    for (const XPatchData& patch : data.Hidden)
        Exec(QStringLiteral("INSERT OR IGNORE INTO hidden VALUES (?)"), {Blob(patch)});
}

// Renames the damaged file (and its log) with the date; answers the new name, or nothing when
// another connection has moved it already.
QString XLibraryDatabase::MoveAside() const {
    // The file is moved only while the path still leads to the one this connection opened. A
    // different file there, or none, means that nothing is left to move.
    if (Identity(FilePath) != FileIdentity || FileIdentity == 0)
        return {};
    const QString aside = AsideName(FilePath);
    if (!QFile::rename(FilePath, aside))
        throw XLibraryError(
            XLibraryError::XKind::Other, FilePath,
            QStringLiteral("it is damaged and cannot be moved aside to %1").arg(aside));
    // The log must leave with its index, or it would lie where SQLite looks for the log of the new
    // one. Either file may be missing, so a failed rename is no error here.
    for (const QString& log : {QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::rename(FilePath + log, aside + log);
    return aside;
}

void XLibraryDatabase::Rebuild(const XLibraryError& damage) {
    // Open below runs statements that can find damage too and come back here through Fail;
    // throwing then prevents an endless round of rebuilding.
    if (Rebuilding)
        throw damage;
    Rebuilding = true;
    Close();
    QString aside;
    try {
        // Held over both the move and Open, until the new index is in place. A second process that
        // waited here then finds another identity at the path, moves nothing and opens the new
        // index.
        const XRebuildLock lock(FilePath);
        aside = MoveAside();
        Open();
    } catch (...) {
        Rebuilding = false;
        throw;
    }
    Rebuilding = false;
    const QString kept = LibraryUserFilePath(FilePath);
    NoticeText = damage.what() + QStringLiteral(". ");
    NoticeText += aside.isEmpty() ? QStringLiteral("Another program moved it aside already")
                                  : QStringLiteral("It was moved to %1").arg(aside);
    NoticeText += QStringLiteral(", and a new index is built from the library's folders");
    NoticeText +=
        QFileInfo::exists(kept)
            ? QStringLiteral(", with the folders, tags and favourites kept in %1.").arg(kept)
            : QStringLiteral("; no copy of the folders, tags and favourites was found.");
}

// Never returns. The callers depend on that: after a rebuild the statements they refer to are
// gone.
void XLibraryDatabase::Fail(const QSqlError& error) {
    const XLibraryError failure = XLibraryError::FromSql(FilePath, error);
    if (failure.Kind != XLibraryError::XKind::Damaged || Rebuilding)
        throw failure;
    // Even when the rebuild works, the call that met the damage ends with an exception, because
    // its statement and any open transaction went with the old connection. The object is usable
    // again, and the caller may repeat the call.
    Rebuild(failure);
    throw XLibraryError(XLibraryError::XKind::Damaged, FilePath,
                        NoticeText.mid(NoticeText.indexOf(QStringLiteral(": ")) + 2));
}

// Prepares each text once and keeps it until Close, so changing values belong in ? marks: written
// into the text, each would leave another statement behind. A text that cannot be prepared is not
// kept.
QSqlQuery& XLibraryDatabase::Statement(const QString& text) {
    auto found = Statements.find(text);
    if (found != Statements.end())
        return *found;
    QSqlQuery query(Database);
    // Rows are read once from first to last, which spares Qt from keeping those already passed.
    query.setForwardOnly(true);
    if (!query.prepare(text))
        Fail(query.lastError());
    return *Statements.insert(text, query);
}

void XLibraryDatabase::Exec(const QString& text, const QVariantList& values) {
    QSqlQuery& query = Statement(text);
    for (qsizetype position = 0; position < values.size(); ++position)
        query.bindValue(int(position), values[position]);
    if (!query.exec())
        Fail(query.lastError());
    // Ends the run but keeps the statement prepared. Left active, it could hold its read of the
    // database open after the call.
    query.finish();
}

// Row is called while the query stands on that row, so it must not run the same text again: the
// cached query would start over under the loop.
void XLibraryDatabase::Select(const QString& text, const QVariantList& values,
                              const std::function<void(const QSqlQuery&)>& row) {
    QSqlQuery& query = Statement(text);
    for (qsizetype position = 0; position < values.size(); ++position)
        query.bindValue(int(position), values[position]);
    if (!query.exec())
        Fail(query.lastError());
    while (query.next())
        row(query);
    // next() answers false at the end and on an error alike, so the error decides. It is fetched
    // before finish(), which clears it.
    const QSqlError error = query.lastError();
    query.finish();
    if (error.isValid())
        Fail(error);
}

// Puts a native result code into the form Qt's driver uses, so that Fail judges both kinds of
// statement by the same rule. The message is that of the connection's latest call, so this has to
// come right after the failure.
QSqlError XLibraryDatabase::NativeError(int code) const {
    return QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(Connection)),
                     QSqlError::StatementError, QString::number(code));
}

// The map holds pointers, so a reference stays good while more statements are added. StoreFiles
// relies on this: it keeps two statements while InsertPatches may prepare a third.
XSqliteStatement& XLibraryDatabase::Native(std::string_view text) {
    const auto found = NativeStatements.find(text);
    if (found != NativeStatements.end())
        return *found->second;
    auto statement = std::make_unique<XSqliteStatement>(Connection, text);
    if (statement->Prepared() != SQLITE_OK)
        Fail(NativeError(statement->Prepared()));
    return *NativeStatements.emplace(std::string(text), std::move(statement)).first->second;
}

void XLibraryDatabase::Step(XSqliteStatement& statement) {
    Rows(statement, [] {});
}

void XLibraryDatabase::Rows(XSqliteStatement& statement, const std::function<void()>& row) {
    int code = SQLITE_ROW;
    try {
        while ((code = statement.Step()) == SQLITE_ROW)
            row();
    } catch (...) {
        // When Row throws, the statement stands in the middle of its rows; without the reset it
        // would keep its read open and could not be bound again.
        statement.Reset();
        throw;
    }
    if (code == SQLITE_DONE) {
        statement.Reset();
        return;
    }
    // Taken before the reset, while the connection's message still belongs to the failed step.
    const QSqlError error = NativeError(code);
    statement.Reset();
    Fail(error);
}

// Runs Work in one transaction: all of it is kept or none. A call inside another joins the outer
// one, and its ChangesUserData is then not looked at, so the outermost call has to pass true when
// user data changes.
void XLibraryDatabase::Write(const std::function<void()>& work, bool changesUserData) {
    if (Writing) {
        work();
        return;
    }
    // Another connection found the index damaged and put a new one in its place: writing to the
    // old file would lose the change.
    if (Identity(FilePath) != FileIdentity) {
        // A file that has vanished gives identity 0 and comes here too; Open then makes a new
        // index.
        Close();
        Open();
    }
    // Takes the write lock at once. A busy index shows here, before any work is done, and what
    // Work reads, such as the folder list in AddFolder, cannot be changed by others before the
    // commit.
    Exec(QStringLiteral("BEGIN IMMEDIATE"));
    Writing = true;
    try {
        work();
        // Written before the commit, from the tables as Work left them. If writing the copy
        // throws, the change is rolled back as well.
        if (changesUserData)
            WriteLibraryUserFile(LibraryUserFilePath(FilePath), UserData());
        Exec(QStringLiteral("COMMIT"));
        Writing = false;
    } catch (...) {
        // After a rebuild Writing is false and there is nothing to roll back. The query is run
        // directly and not by Exec, because an error there would go through Fail and replace the
        // one being thrown.
        if (Writing && Database.isOpen())
            QSqlQuery(Database).exec(QStringLiteral("ROLLBACK"));
        Writing = false;
        throw;
    }
}

// Reads that belong together see the index as it was when the first began.
void XLibraryDatabase::Read(const std::function<void()>& work) {
    // Inside a Write the transaction is open already, and SQLite does not nest BEGIN.
    if (Writing) {
        work();
        return;
    }
    // A plain BEGIN takes no write lock, so with write-ahead logging other connections can go on
    // writing meanwhile.
    Exec(QStringLiteral("BEGIN"));
    try {
        work();
    } catch (...) {
        // After a rebuild the new connection has no transaction; the error that ROLLBACK then
        // gives is ignored.
        if (Database.isOpen())
            QSqlQuery(Database).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
    Exec(QStringLiteral("COMMIT"));
}

// Files stored with an error are included.
QHash<QString, XLibraryDatabase::XStamp> XLibraryDatabase::Stamps() {
    QHash<QString, XStamp> stamps;
    XSqliteStatement& files = Native("SELECT path, size, modified FROM files");
    Rows(files, [&] {
        stamps.insert(files.String(0), XStamp{files.Integer(1), files.Integer(2)});
    });
    return stamps;
}

void XLibraryDatabase::StoreFiles(const std::vector<XLibraryFile>& files) {
    Write([&] {
        XSqliteStatement& clear = Native("DELETE FROM patches WHERE path = ?");
        XSqliteStatement& store = Native("INSERT OR REPLACE INTO files VALUES (?, ?, ?, ?)");
        for (const XLibraryFile& file : files) {
            // PathText is only a view of these bytes, so they have to live until the last
            // statement bound to them has run.
            const QByteArray filePath = file.Path.toUtf8();
            const std::string_view pathText(filePath.constData(), std::size_t(filePath.size()));
            // Parameters count from 1 here, while the columns of a row count from 0. The old
            // patches go first: the plain INSERT would clash with the same path and slot, and a
            // file that now holds fewer patches would keep old slots.
            clear.Bind(1, pathText);
            Step(clear);
            store.Bind(1, pathText);
            store.Bind(2, file.Size);
            store.Bind(3, file.ModifiedMs);
            store.Bind(4, file.Error);
            Step(store);
            InsertPatches(pathText, file);
        }
    });
}

// One statement for all patches of a file, prepared once for each count of patches.
void XLibraryDatabase::InsertPatches(std::string_view filePath, const XLibraryFile& file) {
    // Without patches the one fixed group of the text would be left with nothing bound to it.
    if (file.Patches.empty())
        return;
    std::string text = "INSERT INTO patches VALUES (?, ?, ?, ?)";
    for (std::size_t more = 1; more < file.Patches.size(); ++more)
        text += ", (?, ?, ?, ?)";
    XSqliteStatement& insert = Native(text);
    // Runs on through all groups: with 3 patches there are 12 parameters, and the third patch
    // takes 9 to 12. Four for each patch have to stay within SQLite's limit on parameters in one
    // statement.
    int position = 0;
    for (const XLibraryPatch& patch : file.Patches) {
        insert.Bind(++position, filePath);
        insert.Bind(++position, qint64(patch.Slot));
        insert.Bind(++position, patch.Name);
        insert.Bind(++position, std::span<const std::uint8_t>(patch.Data));
    }
    Step(insert);
}

// Tags, favourites, ratings and Hidden marks stay, so they are there again when the same sound
// comes back in some file.
void XLibraryDatabase::RemoveFiles(const QStringList& paths) {
    Write([&] {
        for (const QString& removed : paths) {
            Exec(QStringLiteral("DELETE FROM patches WHERE path = ?"), {removed});
            Exec(QStringLiteral("DELETE FROM files WHERE path = ?"), {removed});
        }
    });
}

std::vector<XLibraryFile> XLibraryDatabase::Files() {
    return Snapshot().TakeFiles();
}

XLibrarySnapshot XLibraryDatabase::Snapshot() {
    XLibrarySnapshot snapshot;
    // One read transaction for all the tables, so that a scan storing files at the same time
    // cannot leave patches without their files in the result.
    Read([&] {
        const std::vector<XTaggedData> tags = TaggedData();
        const std::vector<XPatchData> favourites = FavouriteData();
        std::vector<std::string> paths; // in UTF-8, in the index's order
        XSqliteStatement& listed =
            Native("SELECT path, size, modified, error FROM files ORDER BY path");
        Rows(listed, [&] {
            // Both lists grow together, so a position in Paths is also the file's index in Files.
            // SQLite sorts the paths by their bytes, as std::string does, which the search in
            // ReadPatches needs.
            paths.emplace_back(listed.Text(0));
            snapshot.Files.push_back(
                {listed.String(0), listed.Integer(1), listed.Integer(2), listed.String(3), {}});
        });
        ReadPatches(snapshot, paths, tags, favourites);
        ReadMarks(snapshot);
    });
    // Grouping waits until every row is in, and runs after the transaction has ended, so it does
    // not hold the read open.
    snapshot.Group();
    return snapshot;
}

// Ratings and Hidden marks are few beside the patches: each patch is looked up only when the
// index holds any.
void XLibraryDatabase::ReadMarks(XLibrarySnapshot& snapshot) {
    std::vector<std::pair<XPatchData, int>> ratings;
    XSqliteStatement& rated = Native("SELECT data, rating FROM ratings ORDER BY data");
    Rows(rated, [&] {
        // FromBytes would fill up or cut a blob of another length, and the mark would then fall on
        // a different sound, so such rows are passed over.
        if (rated.Bytes(0).size() == PatchByteCount)
            ratings.emplace_back(FromBytes(rated.Bytes(0)), int(rated.Integer(1)));
    });
    std::vector<XPatchData> hidden;
    XSqliteStatement& marked = Native("SELECT data FROM hidden ORDER BY data");
    Rows(marked, [&] {
        if (marked.Bytes(0).size() == PatchByteCount)
            hidden.push_back(FromBytes(marked.Bytes(0)));
    });
    if (ratings.empty() && hidden.empty())
        return;
    for (XLibrarySnapshot::XStoredPatch& patch : snapshot.Patches) {
        // Rating 0 sorts before the 1 to 5 that SetRating stores, so the search lands on the entry
        // with the patch's bytes when there is one.
        const auto rating =
            std::lower_bound(ratings.begin(), ratings.end(), std::make_pair(patch.Data, 0));
        if (rating != ratings.end() && rating->first == patch.Data)
            patch.Rating = rating->second;
        patch.Hidden = std::binary_search(hidden.begin(), hidden.end(), patch.Data);
    }
}

// The patches in the order they were stored, which is mostly the files' order: a row of the
// same file as the one before needs no look-up.
void XLibraryDatabase::ReadPatches(XLibrarySnapshot& snapshot,
                                   const std::vector<std::string>& paths,
                                   const std::vector<XTaggedData>& tags,
                                   const std::vector<XPatchData>& favourites) {
    XSqliteStatement& stored = Native("SELECT path, slot, name, data FROM patches");
    const std::size_t fileCount = paths.size();
    // Estimates that save regrowing, not limits: 10 files make room for 10 * PatchCount patches
    // and 16 times as much for their names.
    snapshot.Patches.reserve(fileCount * PatchCount);
    snapshot.Names.reserve(fileCount * PatchCount * 16);
    // FileCount is one past the last index and stands for "no file".
    std::size_t current = fileCount;
    Rows(stored, [&] {
        const std::string_view owner = stored.Text(0);
        if (current == fileCount || paths[current] != owner) {
            // Searched only when the path changes. A path that the files table does not hold sets
            // Current back to FileCount: its row is dropped and the next row searches again.
            const auto found = std::lower_bound(paths.begin(), paths.end(), owner);
            current = found != paths.end() && *found == owner ? std::size_t(found - paths.begin())
                                                              : fileCount;
            if (current == fileCount)
                return;
        }
        const std::span<const std::uint8_t> bytes = stored.Bytes(3);
        const XPatchData data = FromBytes(bytes);
        // A blob of the wrong length is still listed, filled up or cut, but gets no tags and is no
        // favourite, as those found would belong to another sound.
        const bool known = bytes.size() == data.size();
        snapshot.Add(std::uint32_t(current), int(stored.Integer(1)), data, stored.Text(2),
                     known ? TagsOf(tags, data) : QStringList(),
                     known && std::binary_search(favourites.begin(), favourites.end(), data));
    });
}

// The tags of patches by their bytes, sorted by the bytes and then by tag.
std::vector<XLibraryDatabase::XTaggedData> XLibraryDatabase::TaggedData() {
    std::vector<XTaggedData> tags;
    // TagsOf searches this list by halves and so depends on this order; SQLite compares blobs byte
    // by byte.
    XSqliteStatement& tagged = Native("SELECT data, tag FROM tags ORDER BY data, tag");
    Rows(tagged, [&] {
        if (tagged.Bytes(0).size() == PatchByteCount)
            tags.emplace_back(FromBytes(tagged.Bytes(0)), tagged.String(1));
    });
    return tags;
}

std::vector<XPatchData> XLibraryDatabase::FavouriteData() {
    std::vector<XPatchData> favourites;
    // Sorted for the binary search in ReadPatches.
    XSqliteStatement& marked = Native("SELECT data FROM favourites ORDER BY data");
    Rows(marked, [&] {
        if (marked.Bytes(0).size() == PatchByteCount)
            favourites.push_back(FromBytes(marked.Bytes(0)));
    });
    return favourites;
}

XLibraryDatabase::XSummary XLibraryDatabase::Summary() {
    XSummary summary;
    // Both counts come from one statement and so from the same state of the index.
    Select(QStringLiteral("SELECT (SELECT count(*) FROM files), (SELECT count(*) FROM patches)"),
           {}, [&](const QSqlQuery& row) {
               summary.Files = row.value(0).toInt();
               summary.Patches = row.value(1).toInt();
           });
    // A null error does not pass this comparison either, so only files with an error text are
    // listed.
    Select(QStringLiteral("SELECT path, error FROM files WHERE error <> '' ORDER BY path"), {},
           [&](const QSqlQuery& row) {
               summary.Errors.emplace_back(row.value(0).toString(), row.value(1).toString());
           });
    return summary;
}

QStringList XLibraryDatabase::Tags(const XPatchData& data) {
    QStringList tags;
    Select(QStringLiteral("SELECT tag FROM tags WHERE data = ? ORDER BY tag"), {Blob(data)},
           [&](const QSqlQuery& row) { tags.append(row.value(0).toString()); });
    return tags;
}

// Tags replaces the whole set, so an empty list removes all tags of the sound. Blanks around a tag
// are cut off, empty tags are dropped, and a repeated one is ignored because of the table's key.
void XLibraryDatabase::SetTags(const XPatchData& data, const QStringList& tags) {
    Write(
        [&] {
            Exec(QStringLiteral("DELETE FROM tags WHERE data = ?"), {Blob(data)});
            for (const QString& tag : tags) {
                const QString trimmed = tag.trimmed();
                if (!trimmed.isEmpty())
                    Exec(QStringLiteral("INSERT OR IGNORE INTO tags VALUES (?, ?)"),
                         {Blob(data), trimmed});
            }
        },
        true);
}

bool XLibraryDatabase::Favourite(const XPatchData& data) {
    bool favourite = false;
    Select(QStringLiteral("SELECT 1 FROM favourites WHERE data = ?"), {Blob(data)},
           [&](const QSqlQuery&) { favourite = true; });
    return favourite;
}

void XLibraryDatabase::SetFavourite(const XPatchData& data, bool favourite) {
    Write(
        [&] {
            if (favourite)
                Exec(QStringLiteral("INSERT OR IGNORE INTO favourites VALUES (?)"), {Blob(data)});
            else
                Exec(QStringLiteral("DELETE FROM favourites WHERE data = ?"), {Blob(data)});
        },
        true);
}

QStringList XLibraryDatabase::Folders() {
    QStringList folders;
    Select(QStringLiteral("SELECT path FROM folders ORDER BY position"), {},
           [&](const QSqlQuery& row) { folders.append(row.value(0).toString()); });
    return folders;
}

bool XLibraryDatabase::AddFolder(const QString& folder) {
    // Gives a folder one spelling, so that "/music/../music/" is stored and found as "/music".
    // Symbolic links are not resolved.
    const QString absolute = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    bool added = false;
    Write(
        [&] {
            // Looked up inside the transaction, so no other connection can add the same path
            // before the INSERT, which would fail on the unique column. Returning leaves only
            // Work: Write still renews the text copy and commits.
            if (Folders().contains(absolute))
                return;
            Exec(QStringLiteral("INSERT INTO folders (path) VALUES (?)"), {absolute});
            added = true;
        },
        true);
    return added;
}

// The path is spelled as in AddFolder, or the row would not be found. Only the folder's own row
// goes; stored files and patches below it stay until RemoveFiles is called for them.
bool XLibraryDatabase::RemoveFolder(const QString& folder) {
    const QString absolute = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    bool removed = false;
    Write(
        [&] {
            removed = Folders().contains(absolute);
            Exec(QStringLiteral("DELETE FROM folders WHERE path = ?"), {absolute});
        },
        true);
    return removed;
}

// Collects what the text copy keeps. Write calls it before the commit, on the same connection, so
// it sees the change just made. The memories of synthesizers are not part of it.
XLibraryUserData XLibraryDatabase::UserData() {
    XLibraryUserData data;
    data.Folders = Folders();
    Select(QStringLiteral("SELECT data, tag FROM tags ORDER BY data, tag"), {},
           [&](const QSqlQuery& row) {
               data.Tags[FromBlob(row.value(0).toByteArray())].append(row.value(1).toString());
           });
    Select(QStringLiteral("SELECT data FROM favourites"), {}, [&](const QSqlQuery& row) {
        data.Favourites.insert(FromBlob(row.value(0).toByteArray()));
    });
    Select(QStringLiteral("SELECT data, rating FROM ratings"), {}, [&](const QSqlQuery& row) {
        data.Ratings[FromBlob(row.value(0).toByteArray())] = row.value(1).toInt();
    });
    Select(QStringLiteral("SELECT data FROM hidden"), {},
           [&](const QSqlQuery& row) { data.Hidden.insert(FromBlob(row.value(0).toByteArray())); });
    return data;
}

// 0 means that the sound has no rating.
int XLibraryDatabase::Rating(const XPatchData& data) {
    int rating = 0;
    Select(QStringLiteral("SELECT rating FROM ratings WHERE data = ?"), {Blob(data)},
           [&](const QSqlQuery& row) { rating = row.value(0).toInt(); });
    return rating;
}

void XLibraryDatabase::SetRating(const XPatchData& data, int rating) {
    Write(
        [&] {
            // Any value outside 1 to 5 takes the rating away, so 0 and 6 both delete the row and
            // no 0 is stored.
            if (rating >= 1 && rating <= 5)
                Exec(QStringLiteral("INSERT OR REPLACE INTO ratings VALUES (?, ?)"),
                     {Blob(data), rating});
            else
                Exec(QStringLiteral("DELETE FROM ratings WHERE data = ?"), {Blob(data)});
        },
        true);
}

bool XLibraryDatabase::Hidden(const XPatchData& data) {
    bool hidden = false;
    Select(QStringLiteral("SELECT 1 FROM hidden WHERE data = ?"), {Blob(data)},
           [&](const QSqlQuery&) { hidden = true; });
    return hidden;
}

void XLibraryDatabase::SetHidden(const XPatchData& data, bool hidden) {
    Write(
        [&] {
            if (hidden)
                Exec(QStringLiteral("INSERT OR IGNORE INTO hidden VALUES (?)"), {Blob(data)});
            else
                Exec(QStringLiteral("DELETE FROM hidden WHERE data = ?"), {Blob(data)});
        },
        true);
}

std::optional<XLibraryPatch> XLibraryDatabase::KnownSound(const XPatchData& data) {
    // There is one answer for each sound asked for, so front() exists even when the sound is
    // unknown.
    return KnownSounds({data}).front();
}

// One statement for the whole batch. The rows come oldest file first, so the one kept for each
// sound is the newest file's (and of equal files the first path and slot).
std::vector<std::optional<XLibraryPatch>>
XLibraryDatabase::KnownSounds(const std::vector<XPatchData>& data) {
    std::vector<std::optional<XLibraryPatch>> known(data.size());
    // The text below has at least one ? and would have no value for it.
    if (data.empty())
        return known;
    QString text = QStringLiteral("SELECT patches.path, slot, name, data FROM patches "
                                  "JOIN files ON files.path = patches.path WHERE data IN (?");
    for (std::size_t more = 1; more < data.size(); ++more)
        text += QStringLiteral(", ?");
    // With file c of time 10 and files a and b of time 20, the rows come as c, b, a. Each insert
    // replaces the one before it for the same bytes, so a's row remains.
    text += QStringLiteral(") ORDER BY files.modified, patches.path DESC, slot DESC");
    QVariantList values;
    for (const XPatchData& patch : data)
        values << Blob(patch);
    QHash<QByteArray, XLibraryPatch> newest;
    Select(text, values, [&](const QSqlQuery& row) {
        const QByteArray blob = row.value(3).toByteArray();
        newest.insert(blob, XLibraryPatch{row.value(0).toString(),
                                          row.value(1).toInt(),
                                          row.value(2).toString(),
                                          FromBlob(blob),
                                          {},
                                          false});
    });
    // Puts the answers in the order of the question: a sound asked for twice gets its answer
    // twice, and an unknown one stays empty.
    for (std::size_t at = 0; at < data.size(); ++at) {
        const auto found = newest.constFind(Blob(data[at]));
        if (found != newest.constEnd())
            known[at] = *found;
    }
    return known;
}

XSynthesizerMemories XLibraryDatabase::Memories(const XSynthesizerIdentity& synthesizer) {
    XSynthesizerMemories memories;
    Select(QStringLiteral("SELECT slot, data, time FROM memories "
                          "WHERE device = ? AND device_id = ?"),
           {synthesizer.Device, synthesizer.DeviceId}, [&](const QSqlQuery& row) {
               const int slot = row.value(0).toInt();
               // A stored slot outside the range would write beyond the array, so it is passed
               // over. Slots without a row stay empty.
               if (slot >= 0 && slot < PatchCount)
                   memories[std::size_t(slot)] = XSynthesizerMemory{
                       FromBlob(row.value(1).toByteArray()), row.value(2).toLongLong()};
           });
    return memories;
}

// Slots without a memory are skipped, not erased, so storing a partly filled set keeps the earlier
// rows of the others. The text copy holds no memories, which is why Write is not told to renew it.
void XLibraryDatabase::StoreMemories(const XSynthesizerIdentity& synthesizer,
                                     const XSynthesizerMemories& memories) {
    Write([&] {
        for (int slot = 0; slot < PatchCount; ++slot) {
            if (const auto& memory = memories[std::size_t(slot)])
                Exec(QStringLiteral("INSERT OR REPLACE INTO memories VALUES (?, ?, ?, ?, ?)"),
                     {synthesizer.Device, synthesizer.DeviceId, slot, Blob(memory->Data),
                      memory->TimeMs});
        }
    });
}

// A synthesizer's newest slot decides its place, the latest first; with equal times, device and
// then device number settle the order.
std::vector<XSynthesizerIdentity> XLibraryDatabase::Synthesizers() {
    std::vector<XSynthesizerIdentity> synthesizers;
    Select(QStringLiteral("SELECT device, device_id FROM memories GROUP BY device, device_id "
                          "ORDER BY max(time) DESC, device, device_id"),
           {}, [&](const QSqlQuery& row) {
               synthesizers.push_back({row.value(0).toString(), row.value(1).toInt()});
           });
    return synthesizers;
}
