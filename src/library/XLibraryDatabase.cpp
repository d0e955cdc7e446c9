#include "library/XLibraryDatabase.h"

#include "library/LibraryFolders.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QThread>
#include <QUuid>
#include <QVariant>
#include <algorithm>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString FoldersMigrated = QStringLiteral("folders-from-settings");

QByteArray Blob(const XPatchData& data) {
    return QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
}

XPatchData FromBlob(const QByteArray& blob) {
    XPatchData data{};
    std::copy_n(blob.constData(), std::min<qsizetype>(blob.size(), qsizetype(data.size())),
                reinterpret_cast<char*>(data.data()));
    return data;
}

// Which file Path is now, so that a connection that finds damage moves aside only the file it
// opened, never a new index that another one made in its place.
quint64 Identity(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return (quint64(status.st_dev) << 40) ^ quint64(status.st_ino);
}

// Held while a damaged index is moved aside and a new one made, so that two processes that
// find the damage at once move it once.
class XRebuildLock {
public:
    explicit XRebuildLock(const QString& path)
        : descriptor(::open(QFile::encodeName(path + QStringLiteral(".lock")).constData(),
                            O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
        if (descriptor >= 0)
            ::flock(descriptor, LOCK_EX);
    }
    ~XRebuildLock() {
        if (descriptor >= 0)
            ::close(descriptor);
    }
    XRebuildLock(const XRebuildLock&) = delete;
    XRebuildLock& operator=(const XRebuildLock&) = delete;

private:
    int descriptor;
};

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

XLibraryDatabase::XLibraryDatabase(const QString& databasePath, int busyWaitMilliseconds)
    : path(QFileInfo(databasePath).absoluteFilePath()), busyMilliseconds(busyWaitMilliseconds),
      connectionName(QUuid::createUuid().toString()) {
    QDir().mkpath(QFileInfo(this->path).absolutePath());
    try {
        Open();
    } catch (const XLibraryError& error) {
        // Damage found while opening was mended already: Notice() says how.
        if (error.Kind == XLibraryError::XKind::Damaged && !notice.isEmpty())
            return;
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

void XLibraryDatabase::Open() {
    database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    database.setDatabaseName(path);
    database.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyMilliseconds));
    if (!database.open())
        Fail(database.lastError());
    fileIdentity = Identity(path);
    UseWriteAheadLog();
    Exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    // Small checkpoints as the writes go, on the writing thread, so that closing after a scan
    // has little log left to copy into the index.
    Exec(QStringLiteral("PRAGMA wal_autocheckpoint=200"));
    bool hasMeta = false;
    bool migrated = false;
    Select(QStringLiteral("SELECT name FROM sqlite_master WHERE name = 'meta'"), {},
           [&](const QSqlQuery&) { hasMeta = true; });
    if (hasMeta)
        Select(QStringLiteral("SELECT 1 FROM meta WHERE key = ?"), {FoldersMigrated},
               [&](const QSqlQuery&) { migrated = true; });
    if (!migrated)
        Write([&] { CreateTables(!hasMeta); }, true);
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
            if (error.Kind != XLibraryError::XKind::Busy || waited.elapsed() > busyMilliseconds)
                throw;
        }
        QThread::msleep(5);
    }
}

void XLibraryDatabase::Close() {
    statements.clear();
    writing = false;
    if (database.isOpen())
        database.close();
    database = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName);
}

// A new index takes back what the text copy beside it holds; then, once, an index without
// folders takes those of the editor's settings, where older versions kept them.
void XLibraryDatabase::CreateTables(bool fresh) {
    Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS files (path TEXT PRIMARY KEY, "
                        "size INTEGER, modified INTEGER, error TEXT)"));
    Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS patches (path TEXT, slot INTEGER, "
                        "name TEXT, data BLOB, PRIMARY KEY (path, slot))"));
    Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS tags (data BLOB, tag TEXT, "
                        "PRIMARY KEY (data, tag))"));
    Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS favourites (data BLOB PRIMARY KEY)"));
    Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS folders (position INTEGER PRIMARY KEY, "
                        "path TEXT UNIQUE)"));
    Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT)"));
    if (fresh) {
        if (const auto kept = ReadLibraryUserFile(LibraryUserFilePath(path)))
            ImportUserData(*kept);
    }
    if (Folders().isEmpty()) {
        for (const QString& folder : LibraryFolders())
            Exec(QStringLiteral("INSERT OR IGNORE INTO folders (path) VALUES (?)"), {folder});
    }
    Exec(QStringLiteral("INSERT OR REPLACE INTO meta VALUES (?, '1')"), {FoldersMigrated});
}

void XLibraryDatabase::ImportUserData(const XLibraryUserData& data) {
    for (const QString& folder : data.Folders)
        Exec(QStringLiteral("INSERT OR IGNORE INTO folders (path) VALUES (?)"), {folder});
    for (const auto& [patch, tags] : data.Tags) {
        for (const QString& tag : tags)
            Exec(QStringLiteral("INSERT OR IGNORE INTO tags VALUES (?, ?)"), {Blob(patch), tag});
    }
    for (const XPatchData& patch : data.Favourites)
        Exec(QStringLiteral("INSERT OR IGNORE INTO favourites VALUES (?)"), {Blob(patch)});
}

// Renames the damaged file (and its log) with the date; answers the new name, or nothing when
// another connection has moved it already.
QString XLibraryDatabase::MoveAside() const {
    if (Identity(path) != fileIdentity || fileIdentity == 0)
        return {};
    const QString aside = AsideName(path);
    if (!QFile::rename(path, aside))
        throw XLibraryError(
            XLibraryError::XKind::Other, path,
            QStringLiteral("it is damaged and cannot be moved aside to %1").arg(aside));
    for (const QString& log : {QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::rename(path + log, aside + log);
    return aside;
}

void XLibraryDatabase::Rebuild(const XLibraryError& damage) {
    if (rebuilding)
        throw damage;
    rebuilding = true;
    Close();
    QString aside;
    try {
        const XRebuildLock lock(path);
        aside = MoveAside();
        Open();
    } catch (...) {
        rebuilding = false;
        throw;
    }
    rebuilding = false;
    const QString kept = LibraryUserFilePath(path);
    notice = damage.what() + QStringLiteral(". ");
    notice += aside.isEmpty() ? QStringLiteral("Another program moved it aside already")
                              : QStringLiteral("It was moved to %1").arg(aside);
    notice += QStringLiteral(", and a new index is built from the library's folders");
    notice += QFileInfo::exists(kept)
                  ? QStringLiteral(", with the folders, tags and favourites kept in %1.").arg(kept)
                  : QStringLiteral("; no copy of the folders, tags and favourites was found.");
}

void XLibraryDatabase::Fail(const QSqlError& error) {
    const XLibraryError failure = XLibraryError::FromSql(path, error);
    if (failure.Kind != XLibraryError::XKind::Damaged || rebuilding)
        throw failure;
    Rebuild(failure);
    throw XLibraryError(XLibraryError::XKind::Damaged, path,
                        notice.mid(notice.indexOf(QStringLiteral(": ")) + 2));
}

QSqlQuery& XLibraryDatabase::Statement(const QString& text) {
    auto found = statements.find(text);
    if (found != statements.end())
        return *found;
    QSqlQuery query(database);
    query.setForwardOnly(true);
    if (!query.prepare(text))
        Fail(query.lastError());
    return *statements.insert(text, query);
}

void XLibraryDatabase::Exec(const QString& text, const QVariantList& values) {
    QSqlQuery& query = Statement(text);
    for (qsizetype position = 0; position < values.size(); ++position)
        query.bindValue(int(position), values[position]);
    if (!query.exec())
        Fail(query.lastError());
    query.finish();
}

void XLibraryDatabase::Select(const QString& text, const QVariantList& values,
                              const std::function<void(const QSqlQuery&)>& row) {
    QSqlQuery& query = Statement(text);
    for (qsizetype position = 0; position < values.size(); ++position)
        query.bindValue(int(position), values[position]);
    if (!query.exec())
        Fail(query.lastError());
    while (query.next())
        row(query);
    const QSqlError error = query.lastError();
    query.finish();
    if (error.isValid())
        Fail(error);
}

void XLibraryDatabase::Write(const std::function<void()>& work, bool changesUserData) {
    if (writing) {
        work();
        return;
    }
    // Another connection found the index damaged and put a new one in its place: writing to the
    // old file would lose the change.
    if (Identity(path) != fileIdentity) {
        Close();
        Open();
    }
    Exec(QStringLiteral("BEGIN IMMEDIATE"));
    writing = true;
    try {
        work();
        if (changesUserData)
            WriteLibraryUserFile(LibraryUserFilePath(path), UserData());
        Exec(QStringLiteral("COMMIT"));
        writing = false;
    } catch (...) {
        if (writing && database.isOpen())
            QSqlQuery(database).exec(QStringLiteral("ROLLBACK"));
        writing = false;
        throw;
    }
}

QHash<QString, XLibraryDatabase::XStamp> XLibraryDatabase::Stamps() {
    QHash<QString, XStamp> stamps;
    Select(QStringLiteral("SELECT path, size, modified FROM files"), {}, [&](const QSqlQuery& row) {
        stamps.insert(row.value(0).toString(),
                      XStamp{row.value(1).toLongLong(), row.value(2).toLongLong()});
    });
    return stamps;
}

void XLibraryDatabase::StoreFiles(const std::vector<XLibraryFile>& files) {
    Write([&] {
        for (const XLibraryFile& file : files) {
            Exec(QStringLiteral("DELETE FROM patches WHERE path = ?"), {file.Path});
            Exec(QStringLiteral("INSERT OR REPLACE INTO files VALUES (?, ?, ?, ?)"),
                 {file.Path, file.Size, file.ModifiedMs, file.Error});
            InsertPatches(file);
        }
    });
}

// One statement for all patches of a file, prepared once for each count of patches.
void XLibraryDatabase::InsertPatches(const XLibraryFile& file) {
    if (file.Patches.empty())
        return;
    QString text = QStringLiteral("INSERT INTO patches VALUES (?, ?, ?, ?)");
    for (std::size_t more = 1; more < file.Patches.size(); ++more)
        text += QStringLiteral(", (?, ?, ?, ?)");
    QVariantList values;
    values.reserve(qsizetype(file.Patches.size() * 4));
    for (const XLibraryPatch& patch : file.Patches)
        values << file.Path << patch.Slot << patch.Name << Blob(patch.Data);
    Exec(text, values);
}

void XLibraryDatabase::RemoveFiles(const QStringList& paths) {
    Write([&] {
        for (const QString& removed : paths) {
            Exec(QStringLiteral("DELETE FROM patches WHERE path = ?"), {removed});
            Exec(QStringLiteral("DELETE FROM files WHERE path = ?"), {removed});
        }
    });
}

std::vector<XLibraryFile> XLibraryDatabase::Files() {
    QHash<QByteArray, QStringList> tags;
    Select(QStringLiteral("SELECT data, tag FROM tags ORDER BY tag"), {},
           [&](const QSqlQuery& row) {
               tags[row.value(0).toByteArray()].append(row.value(1).toString());
           });
    QSet<QByteArray> favourites;
    Select(QStringLiteral("SELECT data FROM favourites"), {},
           [&](const QSqlQuery& row) { favourites.insert(row.value(0).toByteArray()); });

    std::vector<XLibraryFile> files;
    QHash<QString, std::size_t> positions;
    Select(QStringLiteral("SELECT path, size, modified, error FROM files ORDER BY path"), {},
           [&](const QSqlQuery& row) {
               positions.insert(row.value(0).toString(), files.size());
               files.push_back({row.value(0).toString(),
                                row.value(1).toLongLong(),
                                row.value(2).toLongLong(),
                                row.value(3).toString(),
                                {}});
           });
    Select(QStringLiteral("SELECT path, slot, name, data FROM patches ORDER BY path, slot"), {},
           [&](const QSqlQuery& row) {
               const auto found = positions.constFind(row.value(0).toString());
               if (found == positions.constEnd())
                   return;
               const QByteArray blob = row.value(3).toByteArray();
               XLibraryFile& file = files[*found];
               file.Patches.push_back({file.Path, row.value(1).toInt(), row.value(2).toString(),
                                       FromBlob(blob), tags.value(blob),
                                       favourites.contains(blob)});
           });
    return files;
}

XLibraryDatabase::XSummary XLibraryDatabase::Summary() {
    XSummary summary;
    Select(QStringLiteral("SELECT (SELECT count(*) FROM files), (SELECT count(*) FROM patches)"),
           {}, [&](const QSqlQuery& row) {
               summary.Files = row.value(0).toInt();
               summary.Patches = row.value(1).toInt();
           });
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
    const QString absolute = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    bool added = false;
    Write(
        [&] {
            if (Folders().contains(absolute))
                return;
            Exec(QStringLiteral("INSERT INTO folders (path) VALUES (?)"), {absolute});
            added = true;
        },
        true);
    return added;
}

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
    return data;
}
