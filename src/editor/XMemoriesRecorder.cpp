#include "editor/XMemoriesRecorder.h"

#include "library/XLibraryDatabase.h"

#include <QMetaObject>
#include <exception>

XMemoriesRecorder::XMemoriesRecorder(QObject* reportContext)
    : Context(reportContext), Worker([this](std::stop_token stop) { Run(stop); }) {}

XMemoriesRecorder::~XMemoriesRecorder() {
    Worker.request_stop();
    Changed.notify_all();
    Worker.join();
}

void XMemoriesRecorder::Record(const QString& databasePath, const XSynthesizerIdentity& synthesizer,
                               const XSynthesizerMemories& memories) {
    {
        const std::lock_guard hold(Lock);
        Queue.push_back({databasePath, synthesizer, memories});
    }
    Changed.notify_all();
}

void XMemoriesRecorder::WaitUntilWritten() {
    std::unique_lock hold(Lock);
    Changed.wait(hold, [this] { return Queue.empty() && !Writing; });
}

// A stop ends the loop only once the queue is empty, so nothing handed in is lost.
void XMemoriesRecorder::Run(std::stop_token stop) {
    for (;;) {
        XJob job;
        {
            std::unique_lock hold(Lock);
            Changed.wait(hold, [&] { return !Queue.empty() || stop.stop_requested(); });
            if (Queue.empty())
                return;
            job = std::move(Queue.front());
            Queue.pop_front();
            Writing = true;
        }
        Write(job);
        {
            const std::lock_guard hold(Lock);
            Writing = false;
        }
        Changed.notify_all();
    }
}

// A connection per record: records are rare (one per transfer) and the path may change between
// them.
void XMemoriesRecorder::Write(const XJob& job) {
    try {
        XLibraryDatabase index(job.Path);
        index.StoreMemories(job.Synthesizer, job.Memories);
        Report(job.Synthesizer, QString());
    } catch (const std::exception& error) {
        Report(job.Synthesizer,
               QStringLiteral("What the synthesizer holds was not recorded in the library: ") +
                   QString::fromStdString(error.what()));
    }
}

// The call is queued on Context, which outlives the recorder.
void XMemoriesRecorder::Report(const XSynthesizerIdentity& synthesizer, const QString& failure) {
    QMetaObject::invokeMethod(
        Context,
        [this, synthesizer, failure] {
            if (failure.isEmpty() && OnRecorded)
                OnRecorded(synthesizer);
            else if (!failure.isEmpty() && OnFailed)
                OnFailed(failure);
        },
        Qt::QueuedConnection);
}
