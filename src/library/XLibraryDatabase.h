#pragma once

#include "library/XLibraryPatch.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>
#include <vector>

// The library's store: an SQLite database that caches what every bank file held (keyed by the
// file's path, size and modification time) and keeps the tags and favourites of patches by their
// seventeen bytes, so that a tag follows a patch into another file or slot. The bank files stay
// the truth: nothing here is ever written into them. One object is one connection, to be used
// on the thread that made it.
class XLibraryDatabase {
public:
    // Opens or creates the database at Path; raises with a text naming it when it cannot.
    explicit XLibraryDatabase(const QString& path);
    ~XLibraryDatabase();
    XLibraryDatabase(const XLibraryDatabase&) = delete;
    XLibraryDatabase& operator=(const XLibraryDatabase&) = delete;

    // The per-user database: library.sqlite in the editor's data folder
    // (~/.local/share/Corvanel by default).
    static QString DefaultPath();

    // The cached size and time of the file at Path, when it is cached.
    struct XStamp {
        qint64 Size = 0;
        qint64 ModifiedMs = 0;
    };
    std::optional<XStamp> Stamp(const QString& path) const;
    QStringList CachedPaths() const;

    // Replaces what the cache holds for the file.
    void StoreFile(const XLibraryFile& file);
    void RemoveFile(const QString& path);

    // Every cached file with its patches, their tags and favourites filled in, sorted by path.
    std::vector<XLibraryFile> Files() const;

    QStringList Tags(const XPatchData& data) const;
    void SetTags(const XPatchData& data, const QStringList& tags);
    bool Favourite(const XPatchData& data) const;
    void SetFavourite(const XPatchData& data, bool favourite);

    // Groups the writes of a scan into one transaction, which SQLite needs to be fast.
    void Begin();
    void Commit();

private:
    void CreateTables();

    QString connectionName;
    QSqlDatabase database;
};
