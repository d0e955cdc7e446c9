#include "librarywindow/XLibraryWorker.h"

#include "library/XLibraryDatabase.h"

#include <QCoreApplication>
#include <chrono>
#include <exception>
#include <optional>

namespace {

// Workers let go inside a job still close their connection to the index when the job ends. The
// application's end waits for them (for a while), so that none does so while the program's
// statics, the database drivers' among them, are being destroyed.
struct XLetGo {
    std::mutex lock;
    std::condition_variable ended;
    int running = 0;
};

// Never destroyed: a worker may end after the statics' destruction began.
XLetGo& LetGo() {
    static auto* letGo = new XLetGo;
    return *letGo;
}

void WaitForLetGo() {
    XLetGo& letGo = LetGo();
    std::unique_lock hold(letGo.lock);
    letGo.ended.wait_for(hold, std::chrono::seconds(5), [&] { return letGo.running == 0; });
}

void CountLetGo() {
    static std::once_flag registered;
    std::call_once(registered, [] { qAddPostRoutine(&WaitForLetGo); });
    const std::lock_guard hold(LetGo().lock);
    ++LetGo().running;
}

void EndLetGo() {
    XLetGo& letGo = LetGo();
    const std::lock_guard hold(letGo.lock);
    --letGo.running;
    letGo.ended.notify_all();
}

} // namespace

struct XLibraryWorker::XJob::XShared {
    std::mutex lock;
    std::condition_variable wake;
    // Guarded by lock: the jobs not yet started, the receiver of replies (cleared by Stop),
    // whether the thread is inside a job.
    std::deque<std::function<void(XLibraryDatabase*, const QString&, const XJob&)>> jobs;
    QObject* receiver = nullptr;
    bool running = false;
    bool letGo = false; // Stop let the thread go inside a job
    std::stop_source stop;                           // thread-safe itself
    std::function<void(std::function<void()>)> post; // set once before the thread starts
};

bool XLibraryWorker::XJob::Stopped() const {
    return shared->stop.stop_requested();
}

std::stop_token XLibraryWorker::XJob::StopToken() const {
    return shared->stop.get_token();
}

void XLibraryWorker::XJob::Reply(std::function<void()> work) const {
    const std::lock_guard hold(shared->lock);
    if (shared->receiver != nullptr && !shared->stop.stop_requested())
        shared->post(std::move(work));
}

XLibraryWorker::XLibraryWorker(QObject& receiver, QString databasePath)
    : shared(std::make_shared<XJob::XShared>()) {
    shared->receiver = &receiver;
    shared->post = [receiverObject = &receiver, stillAlive = alive](std::function<void()> work) {
        QMetaObject::invokeMethod(
            receiverObject,
            [stillAlive, work = std::move(work)] {
                if (*stillAlive)
                    work();
            },
            Qt::QueuedConnection);
    };
    thread = std::thread(&XLibraryWorker::Run, shared, std::move(databasePath));
}

XLibraryWorker::~XLibraryWorker() {
    Stop();
}

void XLibraryWorker::Post(std::function<void(XLibraryDatabase&, const XJob&)> work) {
    ++pending;
    const std::lock_guard hold(shared->lock);
    shared->jobs.push_back([this, work = std::move(work)](XLibraryDatabase* database,
                                                          const QString& openError,
                                                          const XJob& job) {
        QString error = openError;
        try {
            if (database != nullptr)
                work(*database, job);
        } catch (const std::exception& failure) {
            error = QString::fromUtf8(failure.what());
        }
        job.Reply([this, error] {
            --pending;
            if (!error.isEmpty() && OnFailed)
                OnFailed(error);
        });
    });
    shared->wake.notify_one();
}

// An idle thread is joined, which takes no time; one inside a job is let go.
void XLibraryWorker::Stop() {
    if (!thread.joinable())
        return;
    *alive = false;
    pending = 0;
    bool running = false;
    {
        const std::lock_guard hold(shared->lock);
        shared->stop.request_stop();
        shared->receiver = nullptr;
        shared->jobs.clear();
        running = shared->running;
        if (running) {
            shared->letGo = true;
            CountLetGo();
        }
        shared->wake.notify_one();
    }
    if (running)
        thread.detach();
    else
        thread.join();
}

void XLibraryWorker::Run(std::shared_ptr<XJob::XShared> shared, QString databasePath) {
    RunJobs(shared, std::move(databasePath));
    bool letGo = false;
    {
        const std::lock_guard hold(shared->lock);
        letGo = shared->letGo;
    }
    if (letGo)
        EndLetGo();
}

void XLibraryWorker::RunJobs(const std::shared_ptr<XJob::XShared>& shared,
                             QString databasePath) {
    std::optional<XLibraryDatabase> database;
    QString openError;
    try {
        database.emplace(databasePath);
    } catch (const std::exception& failure) {
        openError = QString::fromUtf8(failure.what());
    }
    const XJob job(shared);
    for (;;) {
        std::function<void(XLibraryDatabase*, const QString&, const XJob&)> next;
        {
            std::unique_lock hold(shared->lock);
            shared->running = false;
            shared->wake.wait(
                hold, [&] { return shared->stop.stop_requested() || !shared->jobs.empty(); });
            if (shared->stop.stop_requested())
                return;
            next = std::move(shared->jobs.front());
            shared->jobs.pop_front();
            shared->running = true;
        }
        next(database ? &*database : nullptr, openError, job);
    }
}
