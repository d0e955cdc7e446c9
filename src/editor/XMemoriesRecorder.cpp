#include "editor/XMemoriesRecorder.h"

#include "library/XLibraryDatabase.h"

#include <QMetaObject>
#include <exception>

XMemoriesRecorder::XMemoriesRecorder(QObject* reportContext)
    : context(reportContext), worker([this](std::stop_token stop) { Run(stop); }) {}

XMemoriesRecorder::~XMemoriesRecorder() {
    worker.request_stop();
    changed.notify_all();
    worker.join();
}

void XMemoriesRecorder::Record(const QString& databasePath, const XSynthesizerIdentity& synthesizer,
                               const XSynthesizerMemories& memories) {
    {
        const std::lock_guard hold(lock);
        queue.push_back({databasePath, synthesizer, memories});
    }
    changed.notify_all();
}

void XMemoriesRecorder::WaitUntilWritten() {
    std::unique_lock hold(lock);
    changed.wait(hold, [this] { return queue.empty() && !writing; });
}

// A stop ends the loop only once the queue is empty, so nothing handed in is lost.
void XMemoriesRecorder::Run(std::stop_token stop) {
    for (;;) {
        XJob job;
        {
            std::unique_lock hold(lock);
            changed.wait(hold, [&] { return !queue.empty() || stop.stop_requested(); });
            if (queue.empty())
                return;
            job = std::move(queue.front());
            queue.pop_front();
            writing = true;
        }
        Write(job);
        {
            const std::lock_guard hold(lock);
            writing = false;
        }
        changed.notify_all();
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
        context,
        [this, synthesizer, failure] {
            if (failure.isEmpty() && OnRecorded)
                OnRecorded(synthesizer);
            else if (!failure.isEmpty() && OnFailed)
                OnFailed(failure);
        },
        Qt::QueuedConnection);
}
