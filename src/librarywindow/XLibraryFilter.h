#pragma once

#include "librarywindow/XLibraryRows.h"

#include <QString>
#include <array>
#include <string>
#include <string_view>
#include <vector>

// A search as the user types it, compiled once a keystroke: words that must all appear (without
// letter case) in a row's name, its file's path or its tags, and filters "Parameter=Value"
// ("Ensemble=Strings+Chorus", "Octave=Both", "Registration=64") that compare a parameter's value
// as the library shows it. Each filter becomes a table of the byte values it takes, so a row is
// tested with a look-up a filter and a byte search a word. A filter on a name that is no
// parameter takes nothing. A file that gave no patches stays in view while the search has no
// filters and its path holds every word. Three filters are no parameters: category=Pad (one of
// the row's categories), rating=4 and hidden=yes or no; without a hidden filter the model
// leaves hidden rows out before it searches.
class XLibraryFilter {
public:
    explicit XLibraryFilter(const QString& text = {});

    // Whether the search finds Row, whose search text is Text.
    bool Accepts(const XLibraryRow& row, std::string_view text) const;
    // Whether Row passes the filters, whatever the words.
    bool AcceptsValues(const XLibraryRow& row) const;
    // Clears the flag in Found (one a row, by row number) of every row whose text lacks one of
    // the words: one pass over the whole block a word, for a search over many rows.
    void SieveWords(const XLibraryText& text, std::vector<char>& found) const;
    bool Empty() const { return Words.empty() && Filters.empty(); }
    // Whether the search has a hidden= filter.
    bool AsksHidden() const;
    // Whether every row this search takes, Wider takes too: then narrowing from Wider's rows
    // gives the same rows as searching them all.
    bool Narrows(const XLibraryFilter& wider) const;

private:
    // The values of one patch byte that show as the filter's value.
    struct XByteValues {
        int Byte = 0;
        std::array<bool, 256> Takes{};
    };
    // Any of its bytes may match: "Ensemble" names both the switch and the list.
    struct XByteFilter {
        enum class XKind { Values, Category, Rating, Hidden };
        QString Text; // as typed, case-folded: "octave=both"
        std::vector<XByteValues> Bytes;
        XKind Kind = XKind::Values;
        QString Value; // what a category, rating or hidden filter asks for
    };
    static bool Takes(const XByteFilter& filter, const XLibraryRow& row);
    void AddFilter(const QString& parameter, const QString& value);

    std::vector<std::string> Words;
    std::vector<XByteFilter> Filters;
};
