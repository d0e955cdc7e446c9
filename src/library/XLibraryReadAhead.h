#pragma once

#include "library/LibraryWalk.h"
#include "library/XLibraryPatch.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

// Reads the bank files of a scan on a few threads of their own and hands them out in the
// entries' order, so that storing what was read overlaps the reading of what comes next and
// the reading itself goes at the pace of several cores. Holds at most a few batches ahead.
class XLibraryReadAhead {
public:
    // One entry done: read (File filled), or found unchanged.
    struct XItem {
        bool Read = false;
        XLibraryFile File;
    };

    // Reads each entry for which NeedsRead holds (asked from the reading threads at once);
    // stops reading once Stop is requested. Take is woken when BatchFiles are ready.
    XLibraryReadAhead(const std::vector<XLibraryEntry>& entries,
                      std::function<bool(const XLibraryEntry&)> needsRead, std::size_t batchFiles,
                      std::stop_token stop);
    ~XLibraryReadAhead();
    XLibraryReadAhead(const XLibraryReadAhead&) = delete;
    XLibraryReadAhead& operator=(const XLibraryReadAhead&) = delete;

    // The next items in order, at most Most: waits until a batch is there, the reading ended,
    // or Wait passed with at least one there. Empty once every entry was handed out or the
    // reading was stopped.
    std::vector<XItem> Take(std::size_t most, std::chrono::milliseconds wait);
    // Gives stored files back, for a reading thread to free: memory freed on a thread that
    // does not wait for the store costs the store nothing.
    void GiveBack(std::vector<XLibraryFile> files);

private:
    void Run(std::stop_token stop);
    // The next entry to read, once the reading is not too far ahead; none when all are taken
    // or the reading stops. Hands over the files given back, to free after the lock.
    std::optional<std::size_t> Claim(std::stop_token stop,
                                     std::vector<std::vector<XLibraryFile>>& toFree);
    void Finish(std::size_t index, XItem item);

    const std::vector<XLibraryEntry>& Entries;
    const std::function<bool(const XLibraryEntry&)> NeedsRead;
    const std::size_t Batch;
    const std::stop_token OuterStop;
    std::mutex Lock;
    std::condition_variable_any Changed;
    // The entries from HandedOut on that a reader claimed, in order; each is filled once read.
    std::deque<std::optional<XItem>> Claimed;
    std::size_t HandedOut = 0;
    std::size_t Ready = 0; // filled entries at the front of claimed
    std::vector<std::vector<XLibraryFile>> GivenBack;
    int Reading = 0; // threads that have not ended
    std::vector<std::jthread> Readers;
};
