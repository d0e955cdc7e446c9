#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class XLibraryDatabase;

// What one pass over the library's folders did.
struct XScanResult {
    int Files = 0;   // bank files found under the folders
    int Read = 0;    // of them, read afresh because they were new or changed
    int Removed = 0; // cached files no longer found
};

// Brings the database in line with the bank files below Folders: a file whose size and time
// match its cache entry is not read again, a new or changed one is read, and one that is gone
// (or no longer below any folder) leaves the cache. Progress gets the count done and the count
// in all after each file. Safe from any thread that owns Database.
XScanResult ScanLibrary(XLibraryDatabase& database, const QStringList& folders,
                        const std::function<void(int done, int total)>& progress = {});

// Every bank file below the folders, as absolute paths, sorted and without repeats.
QStringList LibraryFilesBelow(const QStringList& folders);
