#pragma once

#include "library/XSynthesizerMemories.h"

#include <QObject>
#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// Keeps in the library's index what the synthesizer's memories hold after each send and
// receive, on a thread of its own, so that a busy index never holds up the window: Record
// returns at once, and the records are written in the order given. Each is reported through
// OnRecorded, or OnFailed when it could not be written, on Context's thread; Context must outlive
// the recorder.
// Destruction writes what waits, then joins.
class XMemoriesRecorder {
public:
    explicit XMemoriesRecorder(QObject* context);
    ~XMemoriesRecorder();
    XMemoriesRecorder(const XMemoriesRecorder&) = delete;
    XMemoriesRecorder& operator=(const XMemoriesRecorder&) = delete;

    // The memories of Synthesizer that Memories gives go to the index at DatabasePath; the
    // others stay as recorded before.
    void Record(const QString& databasePath, const XSynthesizerIdentity& synthesizer,
                const XSynthesizerMemories& memories);
    // Blocks until every record handed in so far was tried (for tests).
    void WaitUntilWritten();

    // A record of Synthesizer was written; on Context's thread.
    std::function<void(const XSynthesizerIdentity& synthesizer)> OnRecorded;
    // Why a record was not written, as one message for the user; on Context's thread.
    std::function<void(const QString& text)> OnFailed;

private:
    struct XJob {
        QString Path;
        XSynthesizerIdentity Synthesizer;
        XSynthesizerMemories Memories;
    };
    void Run(std::stop_token stop);
    void Write(const XJob& job);
    void Report(const XSynthesizerIdentity& synthesizer, const QString& failure);

    QObject* const Context;
    std::mutex Lock;
    std::condition_variable_any Changed;
    std::deque<XJob> Queue; // guarded by Lock
    bool Writing = false;   // guarded by Lock: a job is taken off the queue and not finished
    std::jthread Worker;
};
