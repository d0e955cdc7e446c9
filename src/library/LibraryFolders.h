#pragma once

#include <QStringList>

// The folders the library indexes, kept in the per-user settings store as "Library.Folders",
// one absolute path a line, in the order they were added.
QStringList LibraryFolders();
void SetLibraryFolders(const QStringList& folders);
// Adds Folder (made absolute) unless it is there already; answers whether it was added.
bool AddLibraryFolder(const QString& folder);
