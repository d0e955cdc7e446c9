/*
 * Brings the cache in line with the folders in one pass: the folders are walked, cached files
 * missing from the walk are removed, and the rest goes batch by batch from the reading threads to
 * the database. The reading threads share the walked entries and the stamps, which do not change
 * once reading starts; the calls to the database stay on the calling thread.
 */
#include "library/XLibraryScan.h"

#include "library/LibraryWalk.h"
#include "library/XLibraryDatabase.h"
#include "library/XLibraryReadAhead.h"

#include <QSet>

namespace {

// A batch is stored when it holds this many files or has waited this long, so that the write
// lock is held for a few milliseconds at a time and other writers get in between.
constexpr std::size_t LeastBatch = 64;
// Take may return as soon as LeastBatch files are ready, but hands out up to this many when the
// readers are further ahead.
constexpr std::size_t MostBatch = 256;
constexpr std::chrono::milliseconds BatchWait{50};

// Runs on several reading threads at once, so it may only look things up. An entry the walk could
// not read never counts as unchanged, so its error is stored afresh by each scan.
bool Unchanged(const XLibraryEntry& entry, const QHash<QString, XLibraryDatabase::XStamp>& stamps) {
    if (!entry.Error.isEmpty())
        return false;
    const auto stamp = stamps.constFind(entry.Path);
    return stamp != stamps.constEnd() && stamp->Size == entry.Size &&
           stamp->ModifiedMs == entry.ModifiedMs;
}

void RemoveGone(XLibraryDatabase& database, const std::vector<XLibraryEntry>& entries,
                const QHash<QString, XLibraryDatabase::XStamp>& stamps, XScanResult& result) {
    QSet<QString> present;
    present.reserve(qsizetype(entries.size()));
    for (const XLibraryEntry& entry : entries)
        present.insert(entry.Path);
    QStringList gone;
    // An entry with an error is in the set too, so a file that is there but unreadable keeps its
    // place in the cache.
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
    // Must come before RemoveGone: with a walk cut short, files not reached yet would look gone
    // and lose their cache entries.
    if (stop.stop_requested()) {
        result.Stopped = true;
        return result;
    }
    result.Files = int(entries.size());
    const QHash<QString, XLibraryDatabase::XStamp> stamps = database.Stamps();
    RemoveGone(database, entries, stamps, result);

    // Holds references to entries and stamps, so it is declared after both: its destructor joins
    // the threads before either goes away, also when StoreFiles throws.
    XLibraryReadAhead reading(
        entries, [&](const XLibraryEntry& entry) { return !Unchanged(entry, stamps); }, LeastBatch,
        stop);
    int done = 0;
    for (;;) {
        std::vector<XLibraryReadAhead::XItem> items = reading.Take(MostBatch, BatchWait);
        if (items.empty())
            break;
        std::vector<XLibraryFile> batch;
        for (XLibraryReadAhead::XItem& item : items) {
            if (item.Read)
                batch.push_back(std::move(item.File));
        }
        if (!batch.empty())
            database.StoreFiles(batch);
        // Counted before the move below empties the batch.
        result.Read += int(batch.size());
        reading.GiveBack(std::move(batch));
        // Unchanged files count here too: with 100 files of which 3 changed, Read ends at 3 while
        // done reaches 100.
        for (std::size_t item = 0; item < items.size() && progress; ++item) {
            if (stop.stop_requested())
                break;
            progress(++done, result.Files);
        }
    }
    result.Stopped = stop.stop_requested();
    return result;
}
