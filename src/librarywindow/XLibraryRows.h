#pragma once

#include "library/XLibraryPatch.h"
#include "library/XLibrarySnapshot.h"

class XCategoryRules;

#include <QString>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One row of the library window: a patch, or a file that gave none, with what sorting needs
// computed once when the index is read, never per comparison or keystroke.
struct XLibraryRow {
    XLibraryPatch Patch;
    QString Error; // set for a file that did not read at all
    // "same sound as B2 in live.cvb", "same name as A1 in old.cvb, another sound"; empty for a
    // sound and a name of its own
    QString Duplicates;
    QStringList Categories; // what the category rules give its sound
    int NameKey = 0;        // rank of the case-folded shown name among every row's
    int FileKey = 0;        // rank of the case-folded file name, then of its path
    int DuplicateKey = 0;   // the sound's group, 0 for a sound of its own; a group sorts together
    // Where the row's search text lies in XLibraryText::Blob.
    std::size_t TextStart = 0;
    std::size_t TextSize = 0;

    bool IsPatch() const { return Error.isEmpty(); }
};

// The search texts of all rows in one block, so that a word is looked for in one pass over it:
// each row's shown name, full path and tags, case-folded and in UTF-8, with a line feed between
// them (a word never runs from one into the next) and a zero after each row.
struct XLibraryText {
    std::string Blob;
    // Where each row's text starts, in order, with its row number; -1 for a text that a later
    // one replaced.
    std::vector<std::pair<std::size_t, int>> Segments;

    std::string_view Of(const XLibraryRow& row) const {
        return std::string_view(Blob).substr(row.TextStart, row.TextSize);
    }
    void Append(XLibraryRow& row, int rowNumber, std::initializer_list<std::string_view> parts);
    // Row's text anew, after its tags changed; the old text stays in the block, unclaimed.
    void Replace(XLibraryRow& row, int rowNumber, const std::string& text);
};

struct XLibraryRowSet {
    std::vector<XLibraryRow> Rows;
    XLibraryText Text;
};

// The index's files as rows: a row a patch, a row for each file that gave none, in the index's
// order (path, then slot), every key and search text filled in. Safe from any thread.
// Categories, when given, fill each patch's categories.
XLibraryRowSet MakeLibraryRows(XLibrarySnapshot snapshot,
                               const XCategoryRules* categories = nullptr);
XLibraryRowSet MakeLibraryRows(std::vector<XLibraryFile> files,
                               const XCategoryRules* categories = nullptr);

// The search text of Row from its name, path and tags.
std::string SearchText(const XLibraryRow& row);

// A file as the list shows it: the name alone.
QString ShownFileName(const QString& path);
// The name column of Row: the patch's name, or for a file that did not read its name first and
// then the reason, without the path that the reason may repeat.
QString ShownName(const XLibraryRow& row);
