/*
 * These tests check the reader that works ahead of the library scan. A caller takes items in
 * batches until an empty batch marks the end, and hands the files it has read back after each one.
 * Items must come in the order of the entries however the reading is spread out, and a stop
 * request ends the taking early.
 */
#include "library/XLibraryReadAhead.h"

#include <gtest/gtest.h>

namespace {

// Entries that carry the walk's error are never opened, so many of them cost no disk.
std::vector<XLibraryEntry> Entries(int count) {
    std::vector<XLibraryEntry> entries(static_cast<std::size_t>(count));
    for (int index = 0; index < count; ++index) {
        entries[std::size_t(index)].Path = QStringLiteral("/nowhere/%1.cvb").arg(index);
        entries[std::size_t(index)].Error = QStringLiteral("unreadable %1").arg(index);
    }
    return entries;
}

// However the readers interleave, the store gets every entry once, in the walk's order, read
// where it had to be and as it was.
TEST(LibraryReadAhead, HandsOutEveryEntryOnceInOrder) {
    const std::vector<XLibraryEntry> entries = Entries(5000);
    // Leaves out every tenth entry (7, 17, 27 and so on), so read and unread items alternate
    // within the batches.
    const auto needsRead = [](const XLibraryEntry& entry) { return !entry.Path.endsWith("7.cvb"); };
    for (const std::size_t most : {std::size_t(1), std::size_t(7), std::size_t(256)}) {
        XLibraryReadAhead reading(entries, needsRead, 64, {});
        std::size_t next = 0;
        for (;;) {
            std::vector<XLibraryReadAhead::XItem> items =
                reading.Take(most, std::chrono::milliseconds(5));
            // An empty batch has to mean the end and not merely that the 5 ms ran out, or the
            // count after the loop would fall short.
            if (items.empty())
                break;
            ASSERT_LE(items.size(), most);
            std::vector<XLibraryFile> stored;
            for (XLibraryReadAhead::XItem& item : items) {
                ASSERT_LT(next, entries.size());
                const XLibraryEntry& entry = entries[next++];
                // An entry that needs no reading is still handed out, with Read false, so the
                // caller can keep count of its place.
                ASSERT_EQ(item.Read, needsRead(entry)) << entry.Path.toStdString();
                if (!item.Read)
                    continue;
                EXPECT_EQ(item.File.Path, entry.Path);
                EXPECT_EQ(item.File.Error, entry.Error);
                stored.push_back(std::move(item.File));
            }
            reading.GiveBack(std::move(stored));
        }
        EXPECT_EQ(next, entries.size()) << "taking at most " << most;
    }
}

TEST(LibraryReadAhead, AStopEndsTheTakingAndTheReaders) {
    // Far more entries than the ten taken first, so plenty is left when the stop comes and the
    // empty batch cannot be the normal end.
    const std::vector<XLibraryEntry> entries = Entries(20000);
    std::stop_source stop;
    XLibraryReadAhead reading(
        entries, [](const XLibraryEntry&) { return true; }, 64, stop.get_token());
    EXPECT_FALSE(reading.Take(10, std::chrono::milliseconds(5)).empty());
    stop.request_stop();
    EXPECT_TRUE(reading.Take(10, std::chrono::milliseconds(5)).empty());
}

} // namespace
