/*
 * Finds the bank files below the folders and brings the database's cache in line with them. Cached
 * paths that were not found are dropped first, then files whose stamp is missing or different are
 * read and stored. All of these writes lie in one transaction.
 */
#include "library/XLibraryScan.h"

#include "library/LibraryFileReader.h"
#include "library/XLibraryDatabase.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

QStringList LibraryFilesBelow(const QStringList& folders) {
    QStringList paths;
    for (const QString& folder : folders) {
        QDirIterator walk(folder, QDir::Files | QDir::Readable, QDirIterator::Subdirectories);
        while (walk.hasNext()) {
            const QString path = walk.next();
            if (IsLibraryFileName(path))
                paths.append(QFileInfo(path).absoluteFilePath());
        }
    }
    // Folders may lie inside each other: with "/a" and "/a/b", files below "/a/b" are found twice.
    paths.sort();
    paths.removeDuplicates();
    return paths;
}

XScanResult ScanLibrary(XLibraryDatabase& database, const QStringList& folders,
                        const std::function<void(int done, int total)>& progress) {
    const QStringList paths = LibraryFilesBelow(folders);
    XScanResult result;
    result.Files = int(paths.size());
    database.Begin();
    const QSet<QString> present(paths.begin(), paths.end());
    for (const QString& cached : database.CachedPaths()) {
        // Files below a folder that cannot be listed count as gone as well.
        if (!present.contains(cached)) {
            database.RemoveFile(cached);
            ++result.Removed;
        }
    }
    int done = 0;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        const auto stamp = database.Stamp(path);
        // Any difference in time counts, not just a later one, so a file replaced by an older copy
        // is read again.
        if (!stamp || stamp->Size != info.size() ||
            stamp->ModifiedMs != info.lastModified().toMSecsSinceEpoch()) {
            database.StoreFile(ReadLibraryFile(path));
            ++result.Read;
        }
        if (progress)
            progress(++done, result.Files);
    }
    database.Commit();
    return result;
}
