#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <stop_token>

class XLibraryDatabase;

// What one pass over the library's folders did.
struct XScanResult {
    int Files = 0;   // bank files and unreadable entries found under the folders
    int Read = 0;    // of them, read afresh because they were new or changed
    int Removed = 0; // cached files no longer found
    bool Stopped = false;
};

// Brings the database in line with the bank files below Folders: a file whose size and time
// match its cache entry is not read again, a new or changed one is read, and one that is gone
// (or no longer below any folder) leaves the cache. What cannot be read is cached with its
// error. Progress gets the count done and the count in all after each file. The writes go in
// short transactions, so that other writers get the index between them; Stop is looked at
// before each file, and a stopped scan keeps what it stored. Safe from any thread that owns
// Database; raises XLibraryError when the index fails.
XScanResult ScanLibrary(XLibraryDatabase& database, const QStringList& folders,
                        const std::function<void(int done, int total)>& progress = {},
                        std::stop_token stop = {});

// Every bank file below the folders that the library can read, as absolute paths, sorted.
QStringList LibraryFilesBelow(const QStringList& folders);
