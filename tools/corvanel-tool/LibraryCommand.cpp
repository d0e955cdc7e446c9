/*
 * Runs the library verbs on the patch index. RunLibraryCommand picks the verb, and each verb
 * checks its arguments before it opens the index. All but add then rescan the known folders
 * through UpToDate and work on the list of files that it returns; add scans with the new folder
 * included and reports a summary instead. Patches are passed around as pointers into that list, so
 * it has to stay alive and unchanged until the last line is printed. Results go to the output
 * stream and troubles with single files to the error stream.
 */
#include "LibraryCommand.h"

#include "BankFiles.h"
#include "ToolError.h"
#include "library/LibraryBank.h"
#include "library/PatchDistance.h"
#include "library/XCategoryRules.h"
#include "library/XLibraryDatabase.h"
#include "library/XLibraryQuery.h"
#include "library/XLibraryScan.h"
#include "model/BankFormat.h"
#include "model/XPatch.h"
#include "model/XSynthesizer.h"
#include "util/ArgumentNames.h"

#include <QFileInfo>
#include <algorithm>

namespace {

// One patch as file, slot, name and tags with tabs between them. The tags are joined by commas, so
// they stay one column however many there are.
std::string Line(const XLibraryPatch& patch) {
    return (patch.File + QLatin1Char('\t') + SlotName(patch.Slot) + QLatin1Char('\t') + patch.Name +
            QLatin1Char('\t') + patch.Tags.join(QLatin1Char(',')))
        .toStdString();
}

// The index at its usual place; what opening it had to mend is said on Err.
std::unique_ptr<XLibraryDatabase> OpenIndex(std::ostream& err) {
    auto database = std::make_unique<XLibraryDatabase>(XLibraryDatabase::DefaultPath());
    if (!database->Notice().isEmpty())
        Complain(err, database->Notice());
    return database;
}

// Scans Folders; an index found damaged on the way was moved aside and made anew, so the scan
// runs once more on the new one.
void Scan(XLibraryDatabase& database, const QStringList& folders, std::ostream& err) {
    try {
        ScanLibrary(database, folders);
    } catch (const XLibraryError& error) {
        // Only a damaged index is worth a second try; other kinds go on to the caller unchanged.
        if (error.Kind != XLibraryError::XKind::Damaged)
            throw;
        Complain(err, QString::fromStdString(error.what()));
        // This call stands inside the handler, so an error from it is not caught here again. There
        // are two attempts at most, never a loop.
        ScanLibrary(database, folders);
    }
}

// Every file of the index; files that did not read say so on Err, and stay listed.
std::vector<XLibraryFile> Listed(XLibraryDatabase& database, std::ostream& err) {
    // The list is taken once, so the messages and the returned files come from the same state of
    // the index.
    std::vector<XLibraryFile> files = database.Files();
    for (const XLibraryFile& file : files) {
        if (!file.Error.isEmpty())
            Complain(err, file.Path + QStringLiteral(": ") + file.Error);
    }
    return files;
}

// The scan has to come before the list is read, or the verbs would work on the state left by an
// earlier run.
std::vector<XLibraryFile> UpToDate(XLibraryDatabase& database, std::ostream& err) {
    Scan(database, database.Folders(), err);
    return Listed(database, err);
}

// The category rules as the editor reads them; lines that cannot be read are said on Err.
XCategoryRules CategoryRules(std::ostream& err) {
    XCategoryRules rules = XCategoryRules::Load();
    // Empty parts are skipped, so a text without problems prints no message and a line break at
    // its end adds no blank one.
    for (const QString& problem : rules.ProblemText().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        Complain(err, problem);
    return rules;
}

// Flattens the files into one list, in file order and then in patch order within each file; list
// and bank print in this order. The pointers lead into files, so the vector must outlive the
// result and must not grow or be reassigned meanwhile.
std::vector<const XLibraryPatch*> Patches(const std::vector<XLibraryFile>& files) {
    std::vector<const XLibraryPatch*> patches;
    for (const XLibraryFile& file : files) {
        for (const XLibraryPatch& patch : file.Patches)
            patches.push_back(&patch);
    }
    return patches;
}

// The folder joins the list only once the scan with it went through, so that a failed add
// leaves the list as it was.
int Add(const QString& name, const QStringList& arguments, std::ostream& out, std::ostream& err) {
    if (arguments.size() != 1)
        RaiseUsage(QStringLiteral("%1 add takes one folder").arg(name));
    // Relative names are resolved against the current directory; the absolute path is what gets
    // scanned and stored, so later runs from another directory still find the folder.
    const QFileInfo folder(arguments[0]);
    if (!folder.isDir())
        throw XToolError(QStringLiteral("cannot add \"%1\": no such folder").arg(arguments[0]), 2);
    const std::unique_ptr<XLibraryDatabase> database = OpenIndex(err);
    QStringList folders = database->Folders();
    folders.append(folder.absoluteFilePath());
    // The scan gets the old folders together with the new one, not the new one alone.
    Scan(*database, folders, err);
    database->AddFolder(folder.absoluteFilePath());
    const XLibraryDatabase::XSummary summary = database->Summary();
    for (const auto& [path, error] : summary.Errors)
        Complain(err, path + QStringLiteral(": ") + error);
    out << name.toStdString() << ": " << summary.Files << " files, " << summary.Patches
        << " patches\n";
    // The status follows the patch count of the summary: files that were found but gave no patch
    // still end in 1.
    return summary.Patches == 0 ? 1 : 0;
}

// The arguments are joined with blanks, so a query may be typed as several words or as one quoted
// argument.
int List(const QStringList& arguments, std::ostream& out, std::ostream& err) {
    const XCategoryRules rules = CategoryRules(err);
    // The query is handed the address of rules, so rules is declared first and destroyed after it.
    const XLibraryQuery query(arguments.join(QLatin1Char(' ')), &rules);
    const std::unique_ptr<XLibraryDatabase> database = OpenIndex(err);
    const std::vector<XLibraryFile> files = UpToDate(*database, err);
    int matched = 0;
    for (const XLibraryPatch* patch : Patches(files)) {
        if (!query.Matches(*patch))
            continue;
        out << Line(*patch) << '\n';
        ++matched;
    }
    return matched > 0 ? 0 : 1;
}

int Duplicates(const QString& name, const QStringList& arguments, std::ostream& out,
               std::ostream& err) {
    if (!arguments.isEmpty())
        RaiseUsage(QStringLiteral("%1 duplicates takes no arguments").arg(name));
    const std::unique_ptr<XLibraryDatabase> database = OpenIndex(err);
    const std::vector<XLibraryFile> files = UpToDate(*database, err);
    // The groups point into files, like the flat list they are made from, so files stays in scope
    // until they are printed.
    const auto groups = DuplicateGroups(Patches(files));
    for (std::size_t group = 0; group < groups.size(); ++group) {
        // The blank line goes before each group but the first: two groups of two give two lines, a
        // blank one and two lines, with none at the end.
        if (group > 0)
            out << '\n';
        for (const XLibraryPatch* patch : groups[group])
            out << Line(*patch) << '\n';
    }
    return groups.empty() ? 1 : 0;
}

// The first twelve patches that Query finds, in the order list prints them, as a bank: a .cvb
// or a .syx by the name of Out.
int Bank(const QString& name, const QStringList& arguments, std::ostream& out, std::ostream& err) {
    if (arguments.isEmpty())
        RaiseUsage(QStringLiteral("%1 bank takes a query and the bank to write").arg(name));
    // The last argument is the output and the ones before it are the query; with one argument
    // alone the query is empty.
    const QString target = arguments.back();
    // The result is not used. The call stands this early so that an error it raises about the name
    // ends the command before any scanning or printing.
    FormatOf(target);
    const XCategoryRules rules = CategoryRules(err);
    const XLibraryQuery query(arguments.mid(0, arguments.size() - 1).join(QLatin1Char(' ')),
                              &rules);
    const std::unique_ptr<XLibraryDatabase> database = OpenIndex(err);
    const std::vector<XLibraryFile> files = UpToDate(*database, err);
    std::vector<XPatch> taken;
    for (const XLibraryPatch* patch : Patches(files)) {
        // Tested before the match, so the search ends as soon as the bank is full and no patch is
        // printed that would have no slot.
        if (taken.size() == std::size_t(PatchCount))
            break;
        if (!query.Matches(*patch))
            continue;
        taken.push_back(MakePatch(patch->Data, patch->Name));
        // The patch has just been added, so its slot is the size less one: the first one taken
        // makes the size 1 and gets slot 0. That new slot comes first on the line, before the file
        // and slot it was taken from.
        out << SlotName(int(taken.size()) - 1).toStdString() << '\t' << Line(*patch) << '\n';
    }
    // Without a match nothing is written, and a file already at the target stays as it is.
    if (taken.empty())
        return 1;
    XSynthesizer bank;
    bank.Patches = BankFromPatches(taken);
    WriteOutput(bank, target);
    return 0;
}

// The patch that Source names, from the index when it holds that file, else from the file.
std::optional<XLibraryPatch> SourcePatch(const XPatchSource& source,
                                         const std::vector<XLibraryFile>& files) {
    // Index paths are compared as text with this absolute path. A file reached by a differently
    // spelled path does not match and is read from disk below.
    const QString path = QFileInfo(source.File).absoluteFilePath();
    for (const XLibraryFile& file : files) {
        if (file.Path != path)
            continue;
        for (const XLibraryPatch& patch : file.Patches) {
            // The slot is dereferenced here and below without a test; Similar has to refuse a
            // source without one beforehand.
            if (patch.Slot == *source.Slot)
                return patch;
        }
        // When the index holds the file but not the slot, the index has the last word and the file
        // is not opened.
        return std::nullopt;
    }
    XSynthesizer bank;
    const XImportResult read = ReadInput(bank, source.File, 0, 2);
    if (read.Stopped)
        throw XToolError(StopText(source.File, read), 2);
    const XPatch& patch = bank.Patches[std::size_t(*source.Slot)];
    // The fields are filled by position, so a change in the order of XLibraryPatch's members must
    // be followed here.
    return XLibraryPatch{path, *source.Slot, patch.Name, PatchData(patch), {}, false};
}

// The ten patches of the index nearest in sound to FILE:SLOT, the patch itself first, each
// with its distance and the rows in which it differs most.
int Similar(const QString& name, const QStringList& arguments, std::ostream& out,
            std::ostream& err) {
    if (arguments.size() != 1)
        RaiseUsage(QStringLiteral("%1 similar takes one FILE:SLOT").arg(name));
    const XPatchSource source = ParsePatchSource(arguments[0]);
    if (!source.Slot)
        RaiseUsage(QStringLiteral("%1 similar needs a slot: FILE:A1 to FILE:C4").arg(name));
    const std::unique_ptr<XLibraryDatabase> database = OpenIndex(err);
    const std::vector<XLibraryFile> files = UpToDate(*database, err);
    const std::optional<XLibraryPatch> found = SourcePatch(source, files);
    // Status 1 rather than 2: the file is known, but nothing in it matches.
    if (!found)
        throw XToolError(QStringLiteral("%1 holds no patch %2")
                             .arg(ShownName(source.File), SlotName(*source.Slot)),
                         1);
    std::vector<const XLibraryPatch*> candidates = Patches(files);
    // Compared by file and slot, not by address, because found holds a copy and its address is
    // never one of the candidates.
    const auto self = std::find_if(candidates.begin(), candidates.end(), [&](const auto* patch) {
        return patch->File == found->File && patch->Slot == found->Slot;
    });
    if (self == candidates.end())
        candidates.insert(candidates.begin(), &*found);
    const std::size_t selfIndex =
        self == candidates.end() ? 0 : std::size_t(self - candidates.begin());
    // Runs parallel to candidates: data[i] belongs to candidates[i]. The indexes that come back
    // from NearestPatches are valid for both only while neither list is reordered.
    std::vector<XPatchData> data;
    data.reserve(candidates.size());
    for (const XLibraryPatch* patch : candidates)
        data.push_back(patch->Data);
    for (const XNearPatch& near : NearestPatches(data, selfIndex)) {
        const XLibraryPatch& patch = *candidates[near.Index];
        // The distance is shown with two decimals, so 1.2345 prints as 1.23. The patch asked for
        // comes first in both calls, so each difference reads from it to the neighbour.
        out << Line(patch) << '\t' << QString::number(near.Distance, 'f', 2).toStdString() << '\t'
            << DifferencesText(LargestDifferences(found->Data, patch.Data), found->Data, patch.Data)
                   .toStdString()
            << '\n';
    }
    return 0;
}

} // namespace

int RunLibraryCommand(const QString& name, const QStringList& arguments, std::ostream& out,
                      std::ostream& err) {
    // value(0) gives an empty string when there are no arguments, where indexing would be out of
    // range; the empty verb then falls through to the usage error.
    const QString verb = arguments.value(0);
    if (verb == QLatin1String("add"))
        return Add(name, arguments.mid(1), out, err);
    if (verb == QLatin1String("list"))
        return List(arguments.mid(1), out, err);
    if (verb == QLatin1String("duplicates"))
        return Duplicates(name, arguments.mid(1), out, err);
    if (verb == QLatin1String("bank"))
        return Bank(name, arguments.mid(1), out, err);
    if (verb == QLatin1String("similar"))
        return Similar(name, arguments.mid(1), out, err);
    RaiseUsage(QStringLiteral("%1 needs add, list, duplicates, bank or similar").arg(name));
}
