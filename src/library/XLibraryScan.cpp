#include "library/XLibraryScan.h"

#include "library/LibraryFileReader.h"
#include "library/LibraryWalk.h"
#include "library/XLibraryDatabase.h"

#include <QElapsedTimer>
#include <QSet>

namespace {

// A batch is stored when it holds this many files or has waited this long, so that the write
// lock is held for a few milliseconds at a time.
constexpr std::size_t BatchFiles = 256;
constexpr qint64 BatchMilliseconds = 100;

bool Unchanged(const XLibraryEntry& entry, const QHash<QString, XLibraryDatabase::XStamp>& stamps) {
    if (!entry.Error.isEmpty())
        return false;
    const auto stamp = stamps.constFind(entry.Path);
    return stamp != stamps.constEnd() && stamp->Size == entry.Size &&
           stamp->ModifiedMs == entry.ModifiedMs;
}

XLibraryFile Read(const XLibraryEntry& entry) {
    if (!entry.Error.isEmpty())
        return {entry.Path, entry.Size, entry.ModifiedMs, entry.Error, {}};
    XLibraryFile file = ReadLibraryFile(entry.Path);
    // The stamp the walk saw: a file that changes while it is read is read again next time.
    file.Size = entry.Size;
    file.ModifiedMs = entry.ModifiedMs;
    return file;
}

void RemoveGone(XLibraryDatabase& database, const std::vector<XLibraryEntry>& entries,
                const QHash<QString, XLibraryDatabase::XStamp>& stamps, XScanResult& result) {
    QSet<QString> present;
    present.reserve(qsizetype(entries.size()));
    for (const XLibraryEntry& entry : entries)
        present.insert(entry.Path);
    QStringList gone;
    for (auto cached = stamps.constBegin(); cached != stamps.constEnd(); ++cached) {
        if (!present.contains(cached.key()))
            gone.append(cached.key());
    }
    if (!gone.isEmpty())
        database.RemoveFiles(gone);
    result.Removed = int(gone.size());
}

} // namespace

QStringList LibraryFilesBelow(const QStringList& folders) {
    QStringList paths;
    for (const XLibraryEntry& entry : WalkLibraryFolders(folders)) {
        if (entry.Error.isEmpty())
            paths.append(entry.Path);
    }
    return paths;
}

XScanResult ScanLibrary(XLibraryDatabase& database, const QStringList& folders,
                        const std::function<void(int done, int total)>& progress,
                        std::stop_token stop) {
    XScanResult result;
    const std::vector<XLibraryEntry> entries = WalkLibraryFolders(folders, stop);
    if (stop.stop_requested()) {
        result.Stopped = true;
        return result;
    }
    result.Files = int(entries.size());
    const QHash<QString, XLibraryDatabase::XStamp> stamps = database.Stamps();
    RemoveGone(database, entries, stamps, result);

    std::vector<XLibraryFile> batch;
    QElapsedTimer waited;
    waited.start();
    int done = 0;
    for (const XLibraryEntry& entry : entries) {
        if (stop.stop_requested()) {
            result.Stopped = true;
            break;
        }
        if (!Unchanged(entry, stamps)) {
            batch.push_back(Read(entry));
            ++result.Read;
        }
        if (batch.size() >= BatchFiles ||
            (!batch.empty() && waited.elapsed() >= BatchMilliseconds)) {
            database.StoreFiles(batch);
            batch.clear();
            waited.restart();
        }
        if (progress)
            progress(++done, result.Files);
    }
    if (!batch.empty())
        database.StoreFiles(batch);
    return result;
}
