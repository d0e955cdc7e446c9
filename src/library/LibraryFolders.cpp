/*
 * Keeps the folder list as one newline-joined string in the settings store. Nothing is held in
 * memory between calls: each one opens the store afresh.
 */
#include "library/LibraryFolders.h"

#include "util/ProcessTexts.h"
#include "util/XRegistry.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString LibraryGroup = QStringLiteral("Library");
const QString FoldersName = QStringLiteral("Folders");

void OpenStore(XRegistry& registry) {
    registry.OpenKey(RegistryRoot + QStringLiteral("Corvanel"));
}

} // namespace

QStringList LibraryFolders() {
    XRegistry registry;
    OpenStore(registry);
    const QString stored = registry.ReadGroupString(LibraryGroup, FoldersName, QString());
    // Skipping empty parts makes an absent or empty value give an empty list, not a list with one
    // empty path.
    return stored.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void SetLibraryFolders(const QStringList& folders) {
    XRegistry registry;
    OpenStore(registry);
    registry.WriteGroupString(LibraryGroup, FoldersName, folders.join(QLatin1Char('\n')));
}

bool AddLibraryFolder(const QString& folder) {
    // The test for repeats compares text, so the path is cleaned first: "/a/b/../c" and "/a/c/"
    // both become "/a/c".
    const QString absolute = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    QStringList folders = LibraryFolders();
    if (folders.contains(absolute))
        return false;
    folders.append(absolute);
    SetLibraryFolders(folders);
    return true;
}
