#pragma once

#include <QString>
#include <QStringList>
#include <stop_token>
#include <vector>

// One entry of the library's folders: a bank file to read, with its size and time, or
// something below a folder that cannot be read (a folder that does not open, a name that is
// not UTF-8, a bank file that is no regular file or may not be read), with the reason in Error.
struct XLibraryEntry {
    QString Path;
    qint64 Size = 0;
    qint64 ModifiedMs = 0;
    QString Error;
};

// Every .cvb and .syx entry below Folders, sorted by path and without repeats, with the folders
// and files that cannot be read. Links to folders are not followed; links to files are. Never
// opens a file; stops early, with what it found so far, once Stop is requested.
std::vector<XLibraryEntry> WalkLibraryFolders(const QStringList& folders,
                                              std::stop_token stop = {});
