#pragma once

#include "library/LibraryWalk.h"
#include "library/XLibraryPatch.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

// Reads the bank files of a scan on a thread of its own, in the entries' order, so that storing
// what was read overlaps the reading of what comes next. Holds at most a few batches ahead.
class XLibraryReadAhead {
public:
    // One entry done: read (File filled), or found unchanged.
    struct XItem {
        bool Read = false;
        XLibraryFile File;
    };

    // Reads each entry for which NeedsRead holds; stops reading once Stop is requested. Take
    // is woken when BatchFiles are ready.
    XLibraryReadAhead(const std::vector<XLibraryEntry>& entries,
                      std::function<bool(const XLibraryEntry&)> needsRead, std::size_t batchFiles,
                      std::stop_token stop);
    ~XLibraryReadAhead();
    XLibraryReadAhead(const XLibraryReadAhead&) = delete;
    XLibraryReadAhead& operator=(const XLibraryReadAhead&) = delete;

    // The next items, at most Most: waits until a batch is there, the reading ended, or Wait
    // passed with at least one there. Empty once every entry was handed out or the reading was
    // stopped.
    std::vector<XItem> Take(std::size_t most, std::chrono::milliseconds wait);
    // Gives stored files back, for the reading thread to free: memory freed on the thread that
    // took it from the allocator costs that thread no lock.
    void GiveBack(std::vector<XLibraryFile> files);

private:
    void Run(std::stop_token stop);

    const std::vector<XLibraryEntry>& entries;
    const std::function<bool(const XLibraryEntry&)> needsRead;
    const std::size_t batch;
    const std::stop_token outerStop;
    std::mutex lock;
    std::condition_variable_any changed;
    std::deque<XItem> ready;
    std::vector<std::vector<XLibraryFile>> givenBack;
    bool ended = false;
    std::jthread reader;
};
