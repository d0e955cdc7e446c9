#pragma once

#include "library/XLibraryPatch.h"

#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <set>

// What only the user makes in the library: the folders and the tags, favourites, ratings and
// Hidden marks of patches.
// The index keeps them; a small text file beside it keeps them too, rewritten whole on every
// change, so that an index built anew (after damage, or deleted) gets them back.
struct XLibraryUserData {
    QStringList Folders;
    std::map<XPatchData, QStringList> Tags;
    std::set<XPatchData> Favourites;
    std::map<XPatchData, int> Ratings; // 1 to 5
    std::set<XPatchData> Hidden;
};

// library.sqlite -> library-user.txt in the same folder.
QString LibraryUserFilePath(const QString& databasePath);

// Replaces the file atomically; raises XLibraryError (naming the file) when it cannot.
void WriteLibraryUserFile(const QString& path, const XLibraryUserData& data);
// Nothing when there is no such file; lines it does not understand are passed over.
std::optional<XLibraryUserData> ReadLibraryUserFile(const QString& path);
