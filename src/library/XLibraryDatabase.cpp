/*
 * Reads and writes four SQLite tables over one named Qt connection. Rows of files and patches
 * belong together by path, while tags and favourites are keyed by the patch's bytes and know no
 * file. The SQL statements go through one helper, which turns a failure into an exception, so
 * callers never test for errors themselves. Reading the whole library joins the four tables in
 * memory.
 */
#include "library/XLibraryDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUuid>
#include <QVariant>
#include <algorithm>
#include <map>
#include <stdexcept>

namespace {

QByteArray Blob(const XPatchData& data) {
    return QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
}

// A blob shorter than the array leaves the remaining bytes zero and a longer one is cut, so a row
// of unexpected length cannot write past the array.
XPatchData FromBlob(const QByteArray& blob) {
    XPatchData data{};
    std::copy_n(blob.constData(), std::min<qsizetype>(blob.size(), qsizetype(data.size())),
                reinterpret_cast<char*>(data.data()));
    return data;
}

[[noreturn]] void Raise(const QString& what, const QSqlError& error) {
    throw std::runtime_error((what + QStringLiteral(": ") + error.text()).toStdString());
}

// Values are bound to the question marks in order, so a quote in a path or tag cannot change the
// statement. The query comes back executed but standing before its first row: callers must call
// next() before they read a value.
QSqlQuery Run(const QSqlDatabase& database, const QString& statement,
              const QVariantList& values = {}) {
    QSqlQuery query(database);
    if (!query.prepare(statement))
        Raise(QStringLiteral("Library database"), query.lastError());
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        Raise(QStringLiteral("Library database"), query.lastError());
    return query;
}

} // namespace

// Qt keeps its connections in one list by name, and adding a name again replaces the earlier
// connection. A fresh UUID for each object lets several of them be open at once.
XLibraryDatabase::XLibraryDatabase(const QString& path)
    : connectionName(QUuid::createUuid().toString()) {
    // SQLite creates a missing database file but not the folder it lies in.
    QDir().mkpath(QFileInfo(path).absolutePath());
    database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    database.setDatabaseName(path);
    if (!database.open())
        Raise(QStringLiteral("Cannot open the library database \"%1\"").arg(path),
              database.lastError());
    CreateTables();
}

XLibraryDatabase::~XLibraryDatabase() {
    database.close();
    // Qt wants no QSqlDatabase object to refer to a connection when it is removed, so the member
    // is emptied first.
    database = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName);
}

// The editor's application data folder (its AppDataLocation), spelled out so that the tool,
// whose application name differs, opens the same database.
QString XLibraryDatabase::DefaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Corvanel/library.sqlite");
}

void XLibraryDatabase::CreateTables() {
    // IF NOT EXISTS leaves a table of an existing database as it is. A column added to these
    // statements would therefore not appear in databases that were made before.
    Run(database, QStringLiteral("CREATE TABLE IF NOT EXISTS files (path TEXT PRIMARY KEY, "
                                 "size INTEGER, modified INTEGER, error TEXT)"));
    // The key allows one patch for each slot of a file, so storing two patches with the same slot
    // raises.
    Run(database, QStringLiteral("CREATE TABLE IF NOT EXISTS patches (path TEXT, slot INTEGER, "
                                 "name TEXT, data BLOB, PRIMARY KEY (path, slot))"));
    Run(database, QStringLiteral("CREATE TABLE IF NOT EXISTS tags (data BLOB, tag TEXT, "
                                 "PRIMARY KEY (data, tag))"));
    // The row itself is the mark: a patch is a favourite when its bytes are present here.
    Run(database, QStringLiteral("CREATE TABLE IF NOT EXISTS favourites (data BLOB PRIMARY KEY)"));
}

// No value means that the file is not cached, which differs from a cached file of size 0.
std::optional<XLibraryDatabase::XStamp> XLibraryDatabase::Stamp(const QString& path) const {
    QSqlQuery query =
        Run(database, QStringLiteral("SELECT size, modified FROM files WHERE path = ?"), {path});
    if (!query.next())
        return std::nullopt;
    return XStamp{query.value(0).toLongLong(), query.value(1).toLongLong()};
}

QStringList XLibraryDatabase::CachedPaths() const {
    QSqlQuery query = Run(database, QStringLiteral("SELECT path FROM files"));
    QStringList paths;
    while (query.next())
        paths.append(query.value(0).toString());
    return paths;
}

// The old rows go first, so the plain INSERTs meet no old key and slots the file no longer has
// disappear: a file that held 12 patches and now gives 5 ends with 5 rows. These are several
// statements, which are atomic together only between Begin and Commit.
void XLibraryDatabase::StoreFile(const XLibraryFile& file) {
    RemoveFile(file.Path);
    Run(database, QStringLiteral("INSERT INTO files VALUES (?, ?, ?, ?)"),
        {file.Path, file.Size, file.ModifiedMs, file.Error});
    for (const XLibraryPatch& patch : file.Patches)
        Run(database, QStringLiteral("INSERT INTO patches VALUES (?, ?, ?, ?)"),
            {file.Path, patch.Slot, patch.Name, Blob(patch.Data)});
}

// Tags and favourites are left alone, so they show again when the same bytes turn up in another
// file.
void XLibraryDatabase::RemoveFile(const QString& path) {
    Run(database, QStringLiteral("DELETE FROM patches WHERE path = ?"), {path});
    Run(database, QStringLiteral("DELETE FROM files WHERE path = ?"), {path});
}

// Tags and favourites are loaded into maps by blob first, then looked up for each patch row. Four
// statements are enough, however many patches there are.
std::vector<XLibraryFile> XLibraryDatabase::Files() const {
    std::map<QByteArray, QStringList> tags;
    QSqlQuery tagQuery = Run(database, QStringLiteral("SELECT data, tag FROM tags ORDER BY tag"));
    while (tagQuery.next())
        tags[tagQuery.value(0).toByteArray()].append(tagQuery.value(1).toString());
    std::map<QByteArray, bool> favourites;
    QSqlQuery favouriteQuery = Run(database, QStringLiteral("SELECT data FROM favourites"));
    while (favouriteQuery.next())
        favourites[favouriteQuery.value(0).toByteArray()] = true;

    std::vector<XLibraryFile> files;
    // Holds indexes, not pointers, because the vector may move its elements while it grows.
    std::map<QString, std::size_t> positions;
    QSqlQuery fileQuery = Run(
        database, QStringLiteral("SELECT path, size, modified, error FROM files ORDER BY path"));
    while (fileQuery.next()) {
        positions[fileQuery.value(0).toString()] = files.size();
        files.push_back({fileQuery.value(0).toString(),
                         fileQuery.value(1).toLongLong(),
                         fileQuery.value(2).toLongLong(),
                         fileQuery.value(3).toString(),
                         {}});
    }
    QSqlQuery patchQuery = Run(
        database, QStringLiteral("SELECT path, slot, name, data FROM patches ORDER BY path, slot"));
    while (patchQuery.next()) {
        const auto found = positions.find(patchQuery.value(0).toString());
        // A patch row whose path has no row in files is left out.
        if (found == positions.end())
            continue;
        const QByteArray blob = patchQuery.value(3).toByteArray();
        XLibraryFile& file = files[found->second];
        file.Patches.push_back({file.Path, patchQuery.value(1).toInt(),
                                patchQuery.value(2).toString(), FromBlob(blob), tags[blob],
                                favourites.contains(blob)});
    }
    return files;
}

QStringList XLibraryDatabase::Tags(const XPatchData& data) const {
    QSqlQuery query = Run(
        database, QStringLiteral("SELECT tag FROM tags WHERE data = ? ORDER BY tag"), {Blob(data)});
    QStringList tags;
    while (query.next())
        tags.append(query.value(0).toString());
    return tags;
}

// Replaces the whole set, so an empty list clears the tags. Each tag is trimmed before it is
// stored: " lead" and "lead" in one list become a single row, as the key makes OR IGNORE drop the
// second. "Lead" stays a tag apart, for the key compares letter case.
void XLibraryDatabase::SetTags(const XPatchData& data, const QStringList& tags) {
    Run(database, QStringLiteral("DELETE FROM tags WHERE data = ?"), {Blob(data)});
    for (const QString& tag : tags) {
        const QString trimmed = tag.trimmed();
        if (!trimmed.isEmpty())
            Run(database, QStringLiteral("INSERT OR IGNORE INTO tags VALUES (?, ?)"),
                {Blob(data), trimmed});
    }
}

bool XLibraryDatabase::Favourite(const XPatchData& data) const {
    return Run(database, QStringLiteral("SELECT 1 FROM favourites WHERE data = ?"), {Blob(data)})
        .next();
}

// Setting the same state twice does no harm: OR IGNORE accepts a row that exists, and deleting an
// absent one changes nothing.
void XLibraryDatabase::SetFavourite(const XPatchData& data, bool favourite) {
    if (favourite)
        Run(database, QStringLiteral("INSERT OR IGNORE INTO favourites VALUES (?)"), {Blob(data)});
    else
        Run(database, QStringLiteral("DELETE FROM favourites WHERE data = ?"), {Blob(data)});
}

void XLibraryDatabase::Begin() {
    database.transaction();
}

// A commit can fail although each statement before it succeeded, for example on a full disk, so
// its result is tested too.
void XLibraryDatabase::Commit() {
    if (!database.commit())
        Raise(QStringLiteral("Library database"), database.lastError());
}
