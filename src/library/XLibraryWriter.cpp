#include "library/XLibraryWriter.h"

#include "library/XLibraryDatabase.h"

#include <QMetaObject>

namespace {

bool SameTarget(const XLibraryWrite& a, const XLibraryWrite& b) {
    return a.Kind == b.Kind && a.Data == b.Data;
}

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

XLibraryWriter::XLibraryWriter(const QString& databasePath, QObject* reportContext,
                               std::function<void(const XLibraryWriteResult&)> reportTo)
    : path(databasePath), context(reportContext), report(std::move(reportTo)),
      worker([this](std::stop_token stop) { Run(stop); }) {}

XLibraryWriter::~XLibraryWriter() {
    worker.request_stop();
    changed.notify_all();
    worker.join();
}

void XLibraryWriter::Write(const XLibraryWrite& write) {
    {
        const std::lock_guard hold(lock);
        std::erase_if(retries, [&](const XPending& old) { return SameTarget(old.Write, write); });
        queue.push_back({write, false});
    }
    changed.notify_all();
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

void XLibraryWriter::WaitUntilTried() {
    std::unique_lock hold(lock);
    changed.wait(hold, [this] { return queue.empty() && busy == 0; });
}

bool XLibraryWriter::TakeNext(std::stop_token stop, XPending& next) {
    std::unique_lock hold(lock);
    for (;;) {
        if (stop.stop_requested())
            return false;
        if (!queue.empty()) {
            next = queue.front();
            queue.pop_front();
            ++busy;
            return true;
        }
        if (!retries.empty() && std::chrono::steady_clock::now() >= retryAt) {
            next = retries.front();
            retries.pop_front();
            ++busy;
            return true;
        }
        if (retries.empty())
            changed.wait(hold, stop, [this] { return !queue.empty(); });
        else
            changed.wait_until(hold, stop, retryAt, [this] { return !queue.empty(); });
    }
}

void XLibraryWriter::Finished() {
    {
        const std::lock_guard hold(lock);
        --busy;
    }
    changed.notify_all();
}

void XLibraryWriter::Attempt(std::unique_ptr<XLibraryDatabase>& database, const XPending& pending,
                             bool last) {
    XLibraryWriteResult result;
    result.Write = pending.Write;
    try {
        if (!database)
            database = std::make_unique<XLibraryDatabase>(path, BusyMilliseconds);
        Apply(*database, pending.Write);
        result.Saved = true;
    } catch (const XLibraryError& error) {
        result.Reason = ReasonText(error.Path, error.Reason, !last);
        ReadStored(database.get(), result);
        if (!last) {
            const std::lock_guard hold(lock);
            const bool replaced =
                std::any_of(queue.begin(), queue.end(), [&](const XPending& newer) {
                    return SameTarget(newer.Write, pending.Write);
                });
            if (!replaced)
                retries.push_back({pending.Write, true});
            retryAt =
                std::chrono::steady_clock::now() + std::chrono::milliseconds(RetryMilliseconds);
        }
    }
    // A retry that failed again was reported already.
    if (result.Saved || !pending.Tried)
        QMetaObject::invokeMethod(
            context, [report = report, result] { report(result); }, Qt::QueuedConnection);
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
            const std::lock_guard hold(lock);
            if (queue.empty())
                break;
            next = queue.front();
            queue.pop_front();
            ++busy;
        }
        Attempt(database, next, true);
        Finished();
    }
}
