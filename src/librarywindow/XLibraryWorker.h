#pragma once

#include <QObject>
#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

class XLibraryDatabase;

// One thread with a connection of its own to the library's index, for work that must not hold
// up the window: reading the index, scanning the folders, writing a tag. Jobs run one after
// another in the order posted. Stop (or the worker's end) returns at once: a job that is
// running, perhaps stuck reading a file, finishes on its own, and nothing it replies reaches
// the window any more.
class XLibraryWorker {
public:
    // What a running job may do: ask whether to give up, and hand work to the window thread.
    class XJob {
    public:
        // Safe from the worker's thread.
        bool Stopped() const;
        // Requested once the worker stops.
        std::stop_token StopToken() const;
        // Runs Work on the window thread, unless the worker stopped before it gets there.
        void Reply(std::function<void()> work) const;

    private:
        friend class XLibraryWorker;
        struct XShared;
        explicit XJob(std::shared_ptr<XShared> state) : Shared(std::move(state)) {}
        std::shared_ptr<XShared> Shared;
    };

    // Replies go through Receiver's event loop, on the window thread.
    XLibraryWorker(QObject& receiver, QString databasePath);
    ~XLibraryWorker();
    XLibraryWorker(const XLibraryWorker&) = delete;
    XLibraryWorker& operator=(const XLibraryWorker&) = delete;

    // Queues Work. When the index could not be opened, or Work raised, OnFailed gets why.
    void Post(std::function<void(XLibraryDatabase& database, const XJob& job)> work);
    // A job posted and not yet done. Only the window thread asks.
    bool Busy() const { return Pending > 0; }
    void Stop();

    std::function<void(const QString& error)> OnFailed;

private:
    static void Run(std::shared_ptr<XJob::XShared> shared, QString databasePath);
    static void RunJobs(const std::shared_ptr<XJob::XShared>& shared, QString databasePath);

    std::shared_ptr<XJob::XShared> Shared;
    std::thread Thread;
    int Pending = 0; // only the window thread touches it
    // Cleared by Stop on the window thread; replies that arrive after it are dropped.
    std::shared_ptr<bool> Alive = std::make_shared<bool>(true);
};
