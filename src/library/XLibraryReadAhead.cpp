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
    : Entries(scanned), NeedsRead(std::move(readIf)), Batch(batchFiles),
      OuterStop(std::move(stop)) {
    const unsigned count = ReaderCount();
    Reading = int(count);
    for (unsigned reader = 0; reader < count; ++reader)
        Readers.emplace_back([this](std::stop_token own) { Run(own); });
}

XLibraryReadAhead::~XLibraryReadAhead() {
    for (std::jthread& reader : Readers)
        reader.request_stop();
    Changed.notify_all();
    Readers.clear();
}

std::optional<std::size_t>
XLibraryReadAhead::Claim(std::stop_token stop, std::vector<std::vector<XLibraryFile>>& toFree) {
    std::unique_lock hold(Lock);
    Changed.wait(hold, stop, [this] { return Claimed.size() < MostAhead; });
    toFree.swap(GivenBack);
    const std::size_t next = HandedOut + Claimed.size();
    if (stop.stop_requested() || OuterStop.stop_requested() || next >= Entries.size())
        return std::nullopt;
    Claimed.emplace_back();
    return next;
}

void XLibraryReadAhead::Finish(std::size_t index, XItem item) {
    const std::lock_guard hold(Lock);
    Claimed[index - HandedOut] = std::move(item);
    const std::size_t before = Ready;
    while (Ready < Claimed.size() && Claimed[Ready].has_value())
        ++Ready;
    // Waking the store for every file would cost more than the store itself.
    if (Ready >= Batch && before < Batch)
        Changed.notify_all();
}

void XLibraryReadAhead::Run(std::stop_token stop) {
    for (;;) {
        std::vector<std::vector<XLibraryFile>> stored; // freed here, outside the lock
        const std::optional<std::size_t> index = Claim(stop, stored);
        if (!index)
            break;
        stored.clear();
        XItem item;
        const XLibraryEntry& entry = Entries[*index];
        item.Read = NeedsRead(entry);
        if (item.Read)
            item.File = Read(entry);
        Finish(*index, std::move(item));
    }
    const std::lock_guard hold(Lock);
    --Reading;
    Changed.notify_all();
}

void XLibraryReadAhead::GiveBack(std::vector<XLibraryFile> files) {
    const std::lock_guard hold(Lock);
    if (Reading > 0)
        GivenBack.push_back(std::move(files));
}

std::vector<XLibraryReadAhead::XItem> XLibraryReadAhead::Take(std::size_t most,
                                                              std::chrono::milliseconds wait) {
    std::unique_lock hold(Lock);
    const auto enough = [&] { return Reading == 0 || Ready >= Batch; };
    if (!Changed.wait_for(hold, OuterStop, wait, enough))
        Changed.wait(hold, OuterStop, [&] { return Reading == 0 || Ready > 0; });
    std::vector<XItem> taken;
    while (Ready > 0 && taken.size() < most && !OuterStop.stop_requested()) {
        taken.push_back(std::move(*Claimed.front()));
        Claimed.pop_front();
        ++HandedOut;
        --Ready;
    }
    Changed.notify_all();
    return taken;
}
