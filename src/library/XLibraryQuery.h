#pragma once

#include "library/XLibraryPatch.h"

class XCategoryRules;

#include <QString>
#include <QStringList>
#include <vector>

// A search as the user types it: words that must all appear (without letter case) in the
// patch's name, its file's path or its tags, and filters "Parameter=Value" ("Ensemble=
// Strings+Chorus", "Octave=Both", "Registration=64") that compare a parameter's value as the
// library shows it. A filter on a name that is no parameter matches nothing. Three filters are
// no parameters: category=Pad (a category that the rules give the patch), rating=4 and
// hidden=yes or no. Hidden patches match only a search that has a hidden filter.
class XLibraryQuery {
public:
    // Categories, when given, must outlive the query.
    explicit XLibraryQuery(const QString& text = {}, const XCategoryRules* categories = nullptr);

    bool Matches(const XLibraryPatch& patch) const;
    // Whether a file that gave no patches stays in view: only a search without filters whose
    // words are all in its path.
    bool MatchesFile(const QString& path) const;
    bool Empty() const { return Words.isEmpty() && Filters.empty(); }

private:
    struct XFilter {
        QString Parameter;
        QString Value;
    };
    bool MatchesFilter(const XLibraryPatch& patch, const XFilter& filter) const;

    QStringList Words;
    std::vector<XFilter> Filters;
    const XCategoryRules* Rules = nullptr;
    bool AsksHidden = false;
};

// The patches of Patches whose seventeen bytes another one of them has too, grouped: each
// group holds two or more, groups in the order their first member comes.
std::vector<std::vector<const XLibraryPatch*>>
DuplicateGroups(const std::vector<const XLibraryPatch*>& patches);
