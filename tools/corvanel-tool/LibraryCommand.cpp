/*
 * Runs the catalog verbs add, list and duplicates on the patch library. Each verb checks its
 * arguments, opens the database at its default path, and calls UpToDate to rescan the folders and
 * load the files. What it prints comes from pointers into that loaded vector, and an empty outcome
 * gives status 1.
 */
#include "LibraryCommand.h"

#include "library/LibraryFolders.h"
#include "library/XLibraryDatabase.h"
#include "library/XLibraryQuery.h"
#include "library/XLibraryScan.h"
#include "model/XPatch.h"

#include <QFileInfo>
#include <stdexcept>

namespace {

// Throws a plain std::runtime_error, which main turns into status 2. ToolError.h declares a
// function with the same signature, so including it here would make the call in RunLibraryCommand
// ambiguous.
[[noreturn]] void RaiseUsage(const QString& text) {
    throw std::runtime_error(text.toStdString() + " (see corvanel-tool --help)");
}

std::string Line(const XLibraryPatch& patch) {
    return (patch.File + QLatin1Char('\t') + SlotName(patch.Slot) + QLatin1Char('\t') + patch.Name +
            QLatin1Char('\t') + patch.Tags.join(QLatin1Char(',')))
        .toStdString();
}

// The index brought up to date; files that did not read say so on Err, and stay listed.
std::vector<XLibraryFile> UpToDate(XLibraryDatabase& database, std::ostream& err) {
    ScanLibrary(database, LibraryFolders());
    std::vector<XLibraryFile> files = database.Files();
    for (const XLibraryFile& file : files) {
        if (!file.Error.isEmpty())
            err << "corvanel-tool: " << file.Path.toStdString() << ": " << file.Error.toStdString()
                << '\n';
    }
    return files;
}

// The pointers refer to patches inside the given vector, so the caller must keep that vector alive
// and unchanged while it uses them. This is why each verb holds the result of UpToDate in a local
// of its own.
std::vector<const XLibraryPatch*> Patches(const std::vector<XLibraryFile>& files) {
    std::vector<const XLibraryPatch*> patches;
    for (const XLibraryFile& file : files) {
        for (const XLibraryPatch& patch : file.Patches)
            patches.push_back(&patch);
    }
    return patches;
}

int Add(const QStringList& arguments, std::ostream& out, std::ostream& err) {
    if (arguments.size() != 1)
        RaiseUsage(QStringLiteral("catalog add takes one folder"));
    const QFileInfo folder(arguments[0]);
    if (!folder.isDir())
        throw std::runtime_error("cannot add \"" + arguments[0].toStdString() +
                                 "\": no such folder");
    // The folder has to be registered before UpToDate, which scans whatever LibraryFolders
    // returns. The absolute path keeps the entry valid when a later run starts in another
    // directory.
    AddLibraryFolder(folder.absoluteFilePath());
    XLibraryDatabase database(XLibraryDatabase::DefaultPath());
    const std::vector<XLibraryFile> files = UpToDate(database, err);
    const std::vector<const XLibraryPatch*> patches = Patches(files);
    // The counts cover the whole library and not just the new folder, so adding an empty folder to
    // a filled library still returns 0.
    out << "catalog: " << files.size() << " files, " << patches.size() << " patches\n";
    return patches.empty() ? 1 : 0;
}

int List(const QStringList& arguments, std::ostream& out, std::ostream& err) {
    // Joining with spaces makes a query typed as several words the same as one quoted argument.
    const XLibraryQuery query(arguments.join(QLatin1Char(' ')));
    XLibraryDatabase database(XLibraryDatabase::DefaultPath());
    const std::vector<XLibraryFile> files = UpToDate(database, err);
    int matched = 0;
    for (const XLibraryPatch* patch : Patches(files)) {
        if (!query.Matches(*patch))
            continue;
        out << Line(*patch) << '\n';
        ++matched;
    }
    return matched > 0 ? 0 : 1;
}

int Duplicates(const QStringList& arguments, std::ostream& out, std::ostream& err) {
    if (!arguments.isEmpty())
        RaiseUsage(QStringLiteral("catalog duplicates takes no arguments"));
    XLibraryDatabase database(XLibraryDatabase::DefaultPath());
    const std::vector<XLibraryFile> files = UpToDate(database, err);
    // The groups point into files as well, so files must outlive the printing loop.
    const auto groups = DuplicateGroups(Patches(files));
    for (std::size_t group = 0; group < groups.size(); ++group) {
        if (group > 0)
            out << '\n';
        for (const XLibraryPatch* patch : groups[group])
            out << Line(*patch) << '\n';
    }
    return groups.empty() ? 1 : 0;
}

} // namespace

int RunLibraryCommand(const QStringList& arguments, std::ostream& out, std::ostream& err) {
    // value(0) gives an empty string when there are no arguments, where indexing would be out of
    // range; that string matches no verb and ends in the usage error.
    const QString verb = arguments.value(0);
    if (verb == QLatin1String("add"))
        return Add(arguments.mid(1), out, err);
    if (verb == QLatin1String("list"))
        return List(arguments.mid(1), out, err);
    if (verb == QLatin1String("duplicates"))
        return Duplicates(arguments.mid(1), out, err);
    RaiseUsage(QStringLiteral("catalog needs add, list or duplicates"));
}
