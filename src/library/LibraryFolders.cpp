/*
 * Loads and saves a list of folders as one newline-joined text, with both directions sharing the
 * same key, group and name.
 */
#include "library/LibraryFolders.h"

#include "util/ProcessTexts.h"
#include "util/XRegistry.h"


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
    // Skipping empty parts makes a missing value an empty list instead of one empty path.
    return stored.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void SetLibraryFolders(const QStringList& folders) {
    XRegistry registry;
    OpenStore(registry);
    registry.WriteGroupString(LibraryGroup, FoldersName, folders.join(QLatin1Char('\n')));
}
