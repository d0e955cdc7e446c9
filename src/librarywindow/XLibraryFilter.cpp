/*
 * Turns the typed search into words and filters and tests library rows against them. The
 * constructor splits the text, and AddFilter works out beforehand which byte values each parameter
 * filter takes. Accepts tests a single row; for many rows SieveWords does the words in bulk and
 * AcceptsValues the filters. Narrows tells the caller whether an earlier result can be searched
 * instead of the whole list.
 */
#include "librarywindow/XLibraryFilter.h"

#include "model/ParameterText.h"

#include <QRegularExpression>
#include <algorithm>
#include <cstring>

namespace {

// Compares bytes, so both sides must be case-folded UTF-8 for letter case not to matter.
bool Holds(std::string_view text, const std::string& word) {
    return memmem(text.data(), text.size(), word.data(), word.size()) != nullptr;
}

} // namespace

XLibraryFilter::XLibraryFilter(const QString& text) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (const QString& word : text.split(blanks, Qt::SkipEmptyParts)) {
        const qsizetype equals = word.indexOf(QLatin1Char('='));
        // A name must stand before the sign: "=x" is searched as a word, while "a=b=c" asks
        // parameter "a" for "b=c".
        if (equals > 0)
            AddFilter(word.left(equals), word.mid(equals + 1));
        else
            Words.push_back(word.toCaseFolded().toStdString());
    }
}

void XLibraryFilter::AddFilter(const QString& parameter, const QString& value) {
    XByteFilter filter;
    // Narrows compares filters by this folded text alone, so "Octave=Both" and "octave=both" count
    // as the same filter.
    filter.Text = (parameter + QLatin1Char('=') + value).toCaseFolded();
    const QString named = parameter.toCaseFolded();
    using XKind = XByteFilter::XKind;
    filter.Kind = named == QLatin1String("category") ? XKind::Category
                  : named == QLatin1String("rating") ? XKind::Rating
                  : named == QLatin1String("hidden") ? XKind::Hidden
                                                     : XKind::Values;
    if (filter.Kind != XKind::Values) {
        filter.Value = value;
        Filters.push_back(std::move(filter));
        return;
    }
    for (const XParameterRow* row : PatchRowsNamed(parameter)) {
        XByteValues values{row->Byte, {}};
        bool any = false;
        // Every byte value is tried, and the shown text must equal the typed value in full, not
        // just begin with it.
        for (int byte = 0; byte < 256; ++byte) {
            const bool takes =
                ParameterValueText(*row, std::uint8_t(byte)).compare(value, Qt::CaseInsensitive) ==
                0;
            values.Takes[std::size_t(byte)] = takes;
            any |= takes;
        }
        if (any)
            filter.Bytes.push_back(values);
    }
    // Kept even when no byte matched: an empty Bytes takes no row, so a half-typed value finds
    // nothing rather than everything.
    Filters.push_back(std::move(filter));
}

bool XLibraryFilter::Takes(const XByteFilter& filter, const XLibraryRow& row) {
    switch (filter.Kind) {
    case XByteFilter::XKind::Category:
        return row.Categories.contains(filter.Value, Qt::CaseInsensitive);
    case XByteFilter::XKind::Rating:
        // Compared as text, so "4" finds rating 4 and "04" finds nothing.
        return filter.Value == QString::number(row.Patch.Rating);
    case XByteFilter::XKind::Hidden:
        // Any value but "yes" asks for the rows that are not hidden.
        return row.Patch.Hidden ==
               (filter.Value.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0);
    case XByteFilter::XKind::Values:
        break;
    }
    return std::any_of(filter.Bytes.begin(), filter.Bytes.end(), [&](const XByteValues& values) {
        return values.Takes[row.Patch.Data[std::size_t(values.Byte)]];
    });
}

bool XLibraryFilter::AcceptsValues(const XLibraryRow& row) const {
    // A row without a patch has no values to compare, so one filter of any kind rules it out.
    if (!row.IsPatch() && !Filters.empty())
        return false;
    return std::all_of(Filters.begin(), Filters.end(),
                       [&](const XByteFilter& filter) { return Takes(filter, row); });
}

bool XLibraryFilter::AsksHidden() const {
    return std::any_of(Filters.begin(), Filters.end(), [](const XByteFilter& filter) {
        return filter.Kind == XByteFilter::XKind::Hidden;
    });
}

bool XLibraryFilter::Accepts(const XLibraryRow& row, std::string_view text) const {
    if (!AcceptsValues(row))
        return false;
    return std::all_of(Words.begin(), Words.end(),
                       [&](const std::string& word) { return Holds(text, word); });
}

// After a hit the search goes on from the next row's text, so each row costs one hit at most.
void XLibraryFilter::SieveWords(const XLibraryText& text, std::vector<char>& found) const {
    const char* const begin = text.Blob.data();
    const std::size_t size = text.Blob.size();
    const auto& segments = text.Segments;
    std::vector<char> holds(found.size());
    for (const std::string& word : Words) {
        std::fill(holds.begin(), holds.end(), 0);
        std::size_t from = 0;
        std::size_t segment = 0;
        while (from < size) {
            const void* hit = memmem(begin + from, size - from, word.data(), word.size());
            if (hit == nullptr)
                break;
            const std::size_t at = std::size_t(static_cast<const char*>(hit) - begin);
            // Hits come in rising order, so the segment only moves forward. With segments starting
            // at 0, 10 and 25, a hit at 12 belongs to the second, and the search goes on from 25.
            while (segment + 1 < segments.size() && segments[segment + 1].first <= at)
                ++segment;
            // A negative number marks text that belongs to no row.
            if (segments[segment].second >= 0)
                holds[std::size_t(segments[segment].second)] = 1;
            from = segment + 1 < segments.size() ? segments[segment + 1].first : size;
        }
        // A row keeps its flag only if it held this word and all those before it.
        for (std::size_t row = 0; row < found.size(); ++row)
            found[row] &= holds[row];
    }
}

// Each filter of Wider must be here unchanged, and each of its words inside one of these: "str" to
// "strings" narrows, "octave" to "octave=" does not, as the word is gone. A false answer only
// costs a full search.
bool XLibraryFilter::Narrows(const XLibraryFilter& wider) const {
    for (const XByteFilter& filter : wider.Filters) {
        const bool kept = std::any_of(Filters.begin(), Filters.end(), [&](const XByteFilter& mine) {
            return mine.Text == filter.Text;
        });
        if (!kept)
            return false;
    }
    for (const std::string& word : wider.Words) {
        const bool kept = std::any_of(Words.begin(), Words.end(),
                                      [&](const std::string& mine) { return Holds(mine, word); });
        if (!kept)
            return false;
    }
    return true;
}
