#pragma once

#include <QStringList>

// The folders older versions kept in the per-user settings store as "Library.Folders", one
// absolute path a line. The index keeps the list now (XLibraryDatabase::Folders) and takes it
// from here once, when it has none.
QStringList LibraryFolders();
void SetLibraryFolders(const QStringList& folders);
