#include "library/XLibraryReadAhead.h"

#include "library/LibraryFileReader.h"

namespace {

// How far the reader may run ahead of the store, in files.
constexpr std::size_t MostAhead = 2048;

XLibraryFile Read(const XLibraryEntry& entry) {
    if (!entry.Error.isEmpty())
        return {entry.Path, entry.Size, entry.ModifiedMs, entry.Error, {}};
    XLibraryFile file = ReadLibraryFile(entry.Path);
    // The stamp the walk saw: a file that changes while it is read is read again next time.
    file.Size = entry.Size;
    file.ModifiedMs = entry.ModifiedMs;
    return file;
}

} // namespace

XLibraryReadAhead::XLibraryReadAhead(const std::vector<XLibraryEntry>& scanned,
                                     std::function<bool(const XLibraryEntry&)> readIf,
                                     std::size_t batchFiles, std::stop_token stop)
    : entries(scanned), needsRead(std::move(readIf)), batch(batchFiles), outerStop(std::move(stop)),
      reader([this](std::stop_token own) { Run(own); }) {}

XLibraryReadAhead::~XLibraryReadAhead() {
    reader.request_stop();
    changed.notify_all();
    reader.join();
}

void XLibraryReadAhead::Run(std::stop_token stop) {
    for (const XLibraryEntry& entry : entries) {
        if (stop.stop_requested() || outerStop.stop_requested())
            break;
        XItem item;
        item.Read = needsRead(entry);
        if (item.Read)
            item.File = Read(entry);
        std::vector<std::vector<XLibraryFile>> stored; // freed here, after the lock
        std::unique_lock hold(lock);
        changed.wait(hold, stop, [this] { return ready.size() < MostAhead; });
        stored.swap(givenBack);
        ready.push_back(std::move(item));
        // Waking the store for every file would cost more than the store itself.
        if (ready.size() >= batch)
            changed.notify_all();
    }
    const std::lock_guard hold(lock);
    ended = true;
    changed.notify_all();
}

void XLibraryReadAhead::GiveBack(std::vector<XLibraryFile> files) {
    const std::lock_guard hold(lock);
    if (!ended)
        givenBack.push_back(std::move(files));
}

std::vector<XLibraryReadAhead::XItem> XLibraryReadAhead::Take(std::size_t most,
                                                              std::chrono::milliseconds wait) {
    std::unique_lock hold(lock);
    const auto enough = [&] { return ended || ready.size() >= batch; };
    if (!changed.wait_for(hold, outerStop, wait, enough))
        changed.wait(hold, outerStop, [&] { return ended || !ready.empty(); });
    std::vector<XItem> taken;
    while (!ready.empty() && taken.size() < most && !outerStop.stop_requested()) {
        taken.push_back(std::move(ready.front()));
        ready.pop_front();
    }
    changed.notify_all();
    return taken;
}
