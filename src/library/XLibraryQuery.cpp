/*
 * Parses a search text once, tests patches and file paths against it, and separately groups
 * patches with equal bytes. The constructor splits the text into plain words and filters; Matches
 * then demands that every filter and every word holds, trying the filters first through
 * MatchesFilter. DuplicateGroups stands apart and uses no query.
 */
#include "library/XLibraryQuery.h"

#include "library/XCategoryRules.h"
#include "model/ParameterText.h"

#include <QRegularExpression>
#include <map>

XLibraryQuery::XLibraryQuery(const QString& text, const XCategoryRules* categories)
    : Rules(categories) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (const QString& word : text.split(blanks, Qt::SkipEmptyParts)) {
        const qsizetype equals = word.indexOf(QLatin1Char('='));
        // The first equals sign splits the word: "a=b=c" asks for "b=c" under "a". With no sign
        // (-1) or one in front (0), as in "=x", it stays a plain word.
        if (equals > 0) {
            Filters.push_back({word.left(equals), word.mid(equals + 1)});
            AsksHidden |=
                Filters.back().Parameter.compare(QLatin1String("hidden"), Qt::CaseInsensitive) == 0;
        } else
            Words.append(word);
    }
}

bool XLibraryQuery::MatchesFilter(const XLibraryPatch& patch, const XFilter& filter) const {
    const auto named = [&](const char* name) {
        return filter.Parameter.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    if (named("category"))
        return Rules != nullptr &&
               Rules->Categories(patch.Data).contains(filter.Value, Qt::CaseInsensitive);
    if (named("rating"))
        return filter.Value == QString::number(patch.Rating);
    // Any value but yes counts as no.
    if (named("hidden"))
        return patch.Hidden ==
               (filter.Value.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0);
    // One row whose shown value equals the filter's is enough; a name that gives no rows falls
    // through to false.
    for (const XParameterRow* row : PatchRowsNamed(filter.Parameter)) {
        const QString shown = ParameterValueText(*row, patch.Data[std::size_t(row->Byte)]);
        if (shown.compare(filter.Value, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool XLibraryQuery::Matches(const XLibraryPatch& patch) const {
    // hidden=no sets AsksHidden too, but its filter then turns hidden patches away below.
    if (patch.Hidden && !AsksHidden)
        return false;
    for (const XFilter& filter : Filters) {
        if (!MatchesFilter(patch, filter))
            return false;
    }
    // The words hold no blanks, so none can match across the space between two tags.
    const QString tags = patch.Tags.join(QLatin1Char(' '));
    for (const QString& word : Words) {
        if (!patch.Name.contains(word, Qt::CaseInsensitive) &&
            !patch.File.contains(word, Qt::CaseInsensitive) &&
            !tags.contains(word, Qt::CaseInsensitive))
            return false;
    }
    return true;
}

bool XLibraryQuery::MatchesFile(const QString& path) const {
    if (!Filters.empty())
        return false;
    for (const QString& word : Words) {
        if (!path.contains(word, Qt::CaseInsensitive))
            return false;
    }
    return true;
}

std::vector<std::vector<const XLibraryPatch*>>
DuplicateGroups(const std::vector<const XLibraryPatch*>& patches) {
    std::map<XPatchData, std::size_t> groupOf;
    std::vector<std::vector<const XLibraryPatch*>> groups;
    for (const XLibraryPatch* patch : patches) {
        // groups.size() is the index the next group will get, so new bytes point at the group
        // added just below.
        const auto [found, added] = groupOf.try_emplace(patch->Data, groups.size());
        if (added)
            groups.emplace_back();
        groups[found->second].push_back(patch);
    }
    // Single groups go only now, since erasing earlier would shift the indexes in groupOf. Bytes
    // A, B, A give {A, A} and {B}, of which {A, A} stays.
    std::erase_if(groups, [](const auto& group) { return group.size() < 2; });
    return groups;
}
