#pragma once

#include "library/XLibraryPatch.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class XLibraryDatabase;

// One change the user made to the index.
struct XLibraryWrite {
    enum class XKind { Tags, Favourite, Rating, Hidden };
    XKind Kind = XKind::Tags;
    XPatchData Data{};
    QStringList Tags;       // for Tags
    bool Favourite = false; // for Favourite
    int Rating = 0;         // for Rating
    bool Hidden = false;    // for Hidden
};

// What became of a write. A write that failed is tried again when the index is free: then a
// second report comes, with Saved set.
struct XLibraryWriteResult {
    XLibraryWrite Write;
    bool Saved = false;
    // When not saved, why, as the end of "The tag was not saved, because ...": "the library
    // index /path/library.sqlite is busy: another program is writing to it (database is
    // locked). It is tried again when the index is free."
    QString Reason;
    // When not saved: what the index holds for the patch now, to show instead (StoredKnown
    // false when that could not be read either).
    bool StoredKnown = false;
    QStringList StoredTags;
    bool StoredFavourite = false;
    int StoredRating = 0;
    bool StoredHidden = false;
};

// Writes the user's tags and favourites on a thread of its own, so that a busy or slow index
// never holds up the window: Write returns at once. Each result is reported through Report on
// Context's thread by a queued call; Context must outlive the writer. A write that fails waits in
// a queue and is tried again every RetryMilliseconds until it lands; a newer write of the same
// kind for the same patch replaces it. Destruction writes what was never tried (once, waiting
// at most the busy wait), drops the retries (they were reported as not saved) and joins.
class XLibraryWriter {
public:
    static constexpr int BusyMilliseconds = 1000;
    static constexpr int RetryMilliseconds = 1000;

    XLibraryWriter(const QString& databasePath, QObject* context,
                   std::function<void(const XLibraryWriteResult&)> report);
    ~XLibraryWriter();
    XLibraryWriter(const XLibraryWriter&) = delete;
    XLibraryWriter& operator=(const XLibraryWriter&) = delete;

    void Write(const XLibraryWrite& write);
    void SetTags(const XPatchData& data, const QStringList& tags);
    void SetFavourite(const XPatchData& data, bool favourite);
    void SetRating(const XPatchData& data, int rating);
    void SetHidden(const XPatchData& data, bool hidden);

    // Blocks until every write handed in so far was tried at least once (for tests and tools).
    void WaitUntilTried();

private:
    struct XPending {
        XLibraryWrite Write;
        bool Tried = false;
    };
    void Run(std::stop_token stop);
    bool TakeNext(std::stop_token stop, XPending& next);
    void Attempt(std::unique_ptr<XLibraryDatabase>& database, const XPending& pending, bool last);
    void Finished();

    const QString Path;
    QObject* const Context;
    const std::function<void(const XLibraryWriteResult&)> Report;

    std::mutex Lock;
    std::condition_variable_any Changed;
    std::deque<XPending> Queue; // never tried, in order
    std::deque<XPending> Retries;
    std::chrono::steady_clock::time_point RetryAt;
    int Busy = 0; // writes taken off the queues and not yet finished
    std::jthread Worker;
};
