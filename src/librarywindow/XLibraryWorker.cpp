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
    std::mutex Lock;
    std::condition_variable Ended;
    int Running = 0;
};

// Never destroyed: a worker may end after the statics' destruction began.
XLetGo& LetGo() {
    static auto* letGo = new XLetGo;
    return *letGo;
}

void WaitForLetGo() {
    XLetGo& letGo = LetGo();
    std::unique_lock hold(letGo.Lock);
    letGo.Ended.wait_for(hold, std::chrono::seconds(5), [&] { return letGo.Running == 0; });
}

void CountLetGo() {
    static std::once_flag registered;
    std::call_once(registered, [] { qAddPostRoutine(&WaitForLetGo); });
    const std::lock_guard hold(LetGo().Lock);
    ++LetGo().Running;
}

void EndLetGo() {
    XLetGo& letGo = LetGo();
    const std::lock_guard hold(letGo.Lock);
    --letGo.Running;
    letGo.Ended.notify_all();
}

} // namespace

struct XLibraryWorker::XJob::XShared {
    std::mutex Lock;
    std::condition_variable Wake;
    // Guarded by Lock: the jobs not yet started, the receiver of replies (cleared by Stop),
    // whether the thread is inside a job.
    std::deque<std::function<void(XLibraryDatabase*, const QString&, const XJob&)>> Jobs;
    QObject* Receiver = nullptr;
    bool Running = false;
    bool LetGoInJob = false;                                 // Stop let the thread go inside a job
    std::stop_source StopSource;                             // thread-safe itself
    std::function<void(std::function<void()>)> PostToWindow; // set once before the thread starts
};

bool XLibraryWorker::XJob::Stopped() const {
    return Shared->StopSource.stop_requested();
}

std::stop_token XLibraryWorker::XJob::StopToken() const {
    return Shared->StopSource.get_token();
}

void XLibraryWorker::XJob::Reply(std::function<void()> work) const {
    const std::lock_guard hold(Shared->Lock);
    if (Shared->Receiver != nullptr && !Shared->StopSource.stop_requested())
        Shared->PostToWindow(std::move(work));
}

XLibraryWorker::XLibraryWorker(QObject& receiver, QString databasePath)
    : Shared(std::make_shared<XJob::XShared>()) {
    Shared->Receiver = &receiver;
    Shared->PostToWindow = [receiverObject = &receiver,
                            stillAlive = Alive](std::function<void()> work) {
        QMetaObject::invokeMethod(
            receiverObject,
            [stillAlive, work = std::move(work)] {
                if (*stillAlive)
                    work();
            },
            Qt::QueuedConnection);
    };
    Thread = std::thread(&XLibraryWorker::Run, Shared, std::move(databasePath));
}

XLibraryWorker::~XLibraryWorker() {
    Stop();
}

void XLibraryWorker::Post(std::function<void(XLibraryDatabase&, const XJob&)> work) {
    ++Pending;
    const std::lock_guard hold(Shared->Lock);
    Shared->Jobs.push_back([this, work = std::move(work)](XLibraryDatabase* database,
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
            --Pending;
            if (!error.isEmpty() && OnFailed)
                OnFailed(error);
        });
    });
    Shared->Wake.notify_one();
}

// An idle thread is joined, which takes no time; one inside a job is let go.
void XLibraryWorker::Stop() {
    if (!Thread.joinable())
        return;
    *Alive = false;
    Pending = 0;
    bool running = false;
    {
        const std::lock_guard hold(Shared->Lock);
        Shared->StopSource.request_stop();
        Shared->Receiver = nullptr;
        Shared->Jobs.clear();
        running = Shared->Running;
        if (running) {
            Shared->LetGoInJob = true;
            CountLetGo();
        }
        Shared->Wake.notify_one();
    }
    if (running)
        Thread.detach();
    else
        Thread.join();
}

void XLibraryWorker::Run(std::shared_ptr<XJob::XShared> shared, QString databasePath) {
    RunJobs(shared, std::move(databasePath));
    bool letGo = false;
    {
        const std::lock_guard hold(shared->Lock);
        letGo = shared->LetGoInJob;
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
            std::unique_lock hold(shared->Lock);
            shared->Running = false;
            shared->Wake.wait(
                hold, [&] { return shared->StopSource.stop_requested() || !shared->Jobs.empty(); });
            if (shared->StopSource.stop_requested())
                return;
            next = std::move(shared->Jobs.front());
            shared->Jobs.pop_front();
            shared->Running = true;
        }
        next(database ? &*database : nullptr, openError, job);
    }
}
