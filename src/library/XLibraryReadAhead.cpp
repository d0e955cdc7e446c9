#include "library/XLibraryReadAhead.h"

#include "library/LibraryFileReader.h"

#include <algorithm>

namespace {

// How far the readers may run ahead of the store, in files.
constexpr std::size_t MostAhead = 2048;
// Reading a file is most of a scan's work and the store keeps up with two readers or three;
// one core is left to the store.
constexpr unsigned MostReaders = 3;

unsigned ReaderCount() {
    const unsigned cores = std::thread::hardware_concurrency();
    return std::clamp(cores > 1 ? cores - 1 : 1u, 1u, MostReaders);
}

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
    : entries(scanned), needsRead(std::move(readIf)), batch(batchFiles),
      outerStop(std::move(stop)) {
    const unsigned count = ReaderCount();
    reading = int(count);
    for (unsigned reader = 0; reader < count; ++reader)
        readers.emplace_back([this](std::stop_token own) { Run(own); });
}

XLibraryReadAhead::~XLibraryReadAhead() {
    for (std::jthread& reader : readers)
        reader.request_stop();
    changed.notify_all();
    readers.clear();
}

std::optional<std::size_t>
XLibraryReadAhead::Claim(std::stop_token stop, std::vector<std::vector<XLibraryFile>>& toFree) {
    std::unique_lock hold(lock);
    changed.wait(hold, stop, [this] { return claimed.size() < MostAhead; });
    toFree.swap(givenBack);
    const std::size_t next = handedOut + claimed.size();
    if (stop.stop_requested() || outerStop.stop_requested() || next >= entries.size())
        return std::nullopt;
    claimed.emplace_back();
    return next;
}

void XLibraryReadAhead::Finish(std::size_t index, XItem item) {
    const std::lock_guard hold(lock);
    claimed[index - handedOut] = std::move(item);
    const std::size_t before = ready;
    while (ready < claimed.size() && claimed[ready].has_value())
        ++ready;
    // Waking the store for every file would cost more than the store itself.
    if (ready >= batch && before < batch)
        changed.notify_all();
}

void XLibraryReadAhead::Run(std::stop_token stop) {
    for (;;) {
        std::vector<std::vector<XLibraryFile>> stored; // freed here, outside the lock
        const std::optional<std::size_t> index = Claim(stop, stored);
        if (!index)
            break;
        stored.clear();
        XItem item;
        const XLibraryEntry& entry = entries[*index];
        item.Read = needsRead(entry);
        if (item.Read)
            item.File = Read(entry);
        Finish(*index, std::move(item));
    }
    const std::lock_guard hold(lock);
    --reading;
    changed.notify_all();
}

void XLibraryReadAhead::GiveBack(std::vector<XLibraryFile> files) {
    const std::lock_guard hold(lock);
    if (reading > 0)
        givenBack.push_back(std::move(files));
}

std::vector<XLibraryReadAhead::XItem> XLibraryReadAhead::Take(std::size_t most,
                                                              std::chrono::milliseconds wait) {
    std::unique_lock hold(lock);
    const auto enough = [&] { return reading == 0 || ready >= batch; };
    if (!changed.wait_for(hold, outerStop, wait, enough))
        changed.wait(hold, outerStop, [&] { return reading == 0 || ready > 0; });
    std::vector<XItem> taken;
    while (ready > 0 && taken.size() < most && !outerStop.stop_requested()) {
        taken.push_back(std::move(*claimed.front()));
        claimed.pop_front();
        ++handedOut;
        --ready;
    }
    changed.notify_all();
    return taken;
}
