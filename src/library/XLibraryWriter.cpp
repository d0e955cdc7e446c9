/*
 * Carries changes from the calling threads to the index on one worker thread, which opens the
 * database at the first write and keeps it for the later ones. Write queues a change under Lock,
 * TakeNext picks the next one, Attempt applies it and posts the outcome to Context, and Finished
 * marks it done. Failed writes move to Retries, which come up only when Queue is empty and RetryAt
 * has passed. On destruction Run leaves its main loop and works off what is still in Queue.
 */
#include "library/XLibraryWriter.h"

#include "library/XLibraryDatabase.h"

#include <QMetaObject>

namespace {

// The value is left out on purpose: rating 3 and rating 5 for the same patch data have the same
// target, so the newer can replace the older.
bool SameTarget(const XLibraryWrite& a, const XLibraryWrite& b) {
    return a.Kind == b.Kind && a.Data == b.Data;
}

// Only the field that belongs to Kind is used; the others may hold defaults.
void Apply(XLibraryDatabase& database, const XLibraryWrite& write) {
    switch (write.Kind) {
    case XLibraryWrite::XKind::Tags:
        return database.SetTags(write.Data, write.Tags);
    case XLibraryWrite::XKind::Favourite:
        return database.SetFavourite(write.Data, write.Favourite);
    case XLibraryWrite::XKind::Rating:
        return database.SetRating(write.Data, write.Rating);
    case XLibraryWrite::XKind::Hidden:
        return database.SetHidden(write.Data, write.Hidden);
    }
}

// Fills just the field of the write's kind. StoredKnown is set last, so it stays false when the
// read throws or when the database could not be opened.
void ReadStored(XLibraryDatabase* database, XLibraryWriteResult& result) {
    if (!database)
        return;
    try {
        const XPatchData& data = result.Write.Data;
        switch (result.Write.Kind) {
        case XLibraryWrite::XKind::Tags:
            result.StoredTags = database->Tags(data);
            break;
        case XLibraryWrite::XKind::Favourite:
            result.StoredFavourite = database->Favourite(data);
            break;
        case XLibraryWrite::XKind::Rating:
            result.StoredRating = database->Rating(data);
            break;
        case XLibraryWrite::XKind::Hidden:
            result.StoredHidden = database->Hidden(data);
            break;
        }
        result.StoredKnown = true;
    } catch (const XLibraryError&) {
    }
}

QString ReasonText(const QString& path, const QString& reason, bool retried) {
    QString text =
        QStringLiteral("the library index %1 could not be written: %2.").arg(path, reason);
    if (retried)
        text += QStringLiteral(" It is tried again when the index is free.");
    return text;
}

} // namespace

// Worker is the last member, so the lock, the queues and the rest exist before its thread starts
// to use them.
XLibraryWriter::XLibraryWriter(const QString& databasePath, QObject* reportContext,
                               std::function<void(const XLibraryWriteResult&)> reportTo)
    : Path(databasePath), Context(reportContext), Report(std::move(reportTo)),
      Worker([this](std::stop_token stop) { Run(stop); }) {}

// The stop ends the wait in TakeNext; the join then lasts until Run has tried what was left in
// Queue, while all members are still alive.
XLibraryWriter::~XLibraryWriter() {
    Worker.request_stop();
    Changed.notify_all();
    Worker.join();
}

void XLibraryWriter::Write(const XLibraryWrite& write) {
    {
        const std::lock_guard hold(Lock);
        // An older failed write, tried again later, would overwrite the newer value. Writes still
        // in Queue need no such care, as they are applied in order.
        std::erase_if(Retries, [&](const XPending& old) { return SameTarget(old.Write, write); });
        Queue.push_back({write, false});
    }
    Changed.notify_all();
}

void XLibraryWriter::SetTags(const XPatchData& data, const QStringList& tags) {
    Write({XLibraryWrite::XKind::Tags, data, tags, false});
}

void XLibraryWriter::SetFavourite(const XPatchData& data, bool favourite) {
    Write({XLibraryWrite::XKind::Favourite, data, {}, favourite});
}

void XLibraryWriter::SetRating(const XPatchData& data, int rating) {
    XLibraryWrite write{XLibraryWrite::XKind::Rating, data, {}, false};
    write.Rating = rating;
    Write(write);
}

void XLibraryWriter::SetHidden(const XPatchData& data, bool hidden) {
    XLibraryWrite write{XLibraryWrite::XKind::Hidden, data, {}, false};
    write.Hidden = hidden;
    Write(write);
}

// Busy covers the write that has left Queue but is still being applied. Retries are not waited
// for. The reports are posted by then, but may not have been delivered.
void XLibraryWriter::WaitUntilTried() {
    std::unique_lock hold(Lock);
    Changed.wait(hold, [this] { return Queue.empty() && Busy == 0; });
}

// Stop is looked at first, so that untried writes stay in Queue for the closing loop in Run. A
// true return has raised Busy, and the caller must call Finished for it.
bool XLibraryWriter::TakeNext(std::stop_token stop, XPending& next) {
    std::unique_lock hold(Lock);
    for (;;) {
        if (stop.stop_requested())
            return false;
        if (!Queue.empty()) {
            next = Queue.front();
            Queue.pop_front();
            // Raised under the same lock as the pop, so WaitUntilTried cannot see an empty queue
            // and no busy write in between.
            ++Busy;
            return true;
        }
        if (!Retries.empty() && std::chrono::steady_clock::now() >= RetryAt) {
            next = Retries.front();
            Retries.pop_front();
            ++Busy;
            return true;
        }
        // Only this thread adds retries, so none can turn up during the wait without a time limit.
        // If Write erases the last retry during the timed wait, the loop merely wakes once for
        // nothing.
        if (Retries.empty())
            Changed.wait(hold, stop, [this] { return !Queue.empty(); });
        else
            Changed.wait_until(hold, stop, RetryAt, [this] { return !Queue.empty(); });
    }
}

void XLibraryWriter::Finished() {
    {
        const std::lock_guard hold(Lock);
        --Busy;
    }
    Changed.notify_all();
}

// When opening throws, the pointer stays null and the next attempt opens again; when only the
// write fails, the connection is kept. With last set, a failed write is not queued again. The
// posted call holds its own copies of Report and the result, so it does not need the writer any
// more.
void XLibraryWriter::Attempt(std::unique_ptr<XLibraryDatabase>& database, const XPending& pending,
                             bool last) {
    XLibraryWriteResult result;
    result.Write = pending.Write;
    try {
        if (!database)
            database = std::make_unique<XLibraryDatabase>(Path, BusyMilliseconds);
        Apply(*database, pending.Write);
        result.Saved = true;
    } catch (const XLibraryError& error) {
        result.Reason = ReasonText(error.Path, error.Reason, !last);
        ReadStored(database.get(), result);
        if (!last) {
            const std::lock_guard hold(Lock);
            // The write ran without the lock, so a newer one may have come in meanwhile. If rating
            // 3 fails while rating 5 is in Queue, 3 is dropped; otherwise it would be written
            // after 5.
            const bool replaced =
                std::any_of(Queue.begin(), Queue.end(), [&](const XPending& newer) {
                    return SameTarget(newer.Write, pending.Write);
                });
            if (!replaced)
                Retries.push_back({pending.Write, true});
            // One time serves all retries, and each failure moves it on: a busy index sees about
            // one retry a second. A success leaves it alone, so the remaining retries follow at
            // once.
            RetryAt =
                std::chrono::steady_clock::now() + std::chrono::milliseconds(RetryMilliseconds);
        }
    }
    // A retry that failed again was reported already.
    if (result.Saved || !pending.Tried)
        QMetaObject::invokeMethod(
            Context, [report = Report, result] { report(result); }, Qt::QueuedConnection);
}

void XLibraryWriter::Run(std::stop_token stop) {
    std::unique_ptr<XLibraryDatabase> database;
    XPending next;
    while (TakeNext(stop, next)) {
        Attempt(database, next, false);
        Finished();
    }
    // Closing: what the user changed last and was never tried gets one try.
    for (;;) {
        {
            // This lock must end with its block: Finished takes it again, and a std::mutex cannot
            // be locked twice by the same thread.
            const std::lock_guard hold(Lock);
            if (Queue.empty())
                break;
            next = Queue.front();
            Queue.pop_front();
            ++Busy;
        }
        Attempt(database, next, true);
        Finished();
    }
}
