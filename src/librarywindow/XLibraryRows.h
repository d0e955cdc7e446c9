#pragma once

#include "library/XLibraryPatch.h"

#include <QString>
#include <string>
#include <vector>

// One row of the library window: a patch, or a file that gave none, with what sorting and
// searching need computed once when the index is read, never per comparison or keystroke.
struct XLibraryRow {
    XLibraryPatch Patch;
    QString Error;      // set for a file that did not read at all
    QString Duplicates; // "same sound as B2 in live.cvb", empty for a sound of its own
    // Name (or error), full path and tags, case-folded and in UTF-8, one after another with a
    // line feed between them, so that a word never runs from one into the next.
    std::string SearchText;
    int NameKey = 0;      // rank of the case-folded shown name among every row's
    int FileKey = 0;      // rank of the case-folded file name, then of its path
    int DuplicateKey = 0; // the sound's group, 0 for a sound of its own; a group sorts together

    bool IsPatch() const { return Error.isEmpty(); }
};

// The index's files as rows: a row a patch, a row for each file that gave none, in the index's
// order (path, then slot), every key filled in. Safe from any thread.
std::vector<XLibraryRow> MakeLibraryRows(std::vector<XLibraryFile> files);

// The search text of Row from its name, path and tags; again after its tags change.
void FillSearchText(XLibraryRow& row);

// A file as the list shows it: the name alone.
QString ShownFileName(const QString& path);
// The name column of Row: the patch's name, or for a file that did not read its name first and
// then the reason, without the path that the reason may repeat.
QString ShownName(const XLibraryRow& row);
