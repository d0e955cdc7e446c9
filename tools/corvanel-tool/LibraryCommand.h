#pragma once

#include <QStringList>
#include <ostream>

// catalog add FOLDER | catalog list [QUERY] | catalog duplicates
// The editor's patch library from the command line, on the same database and folders. add
// indexes the folder and keeps it; list and duplicates bring the index up to date first and
// print one patch a line (file, slot, name, tags). Returns 0 when something matched, 1 when
// nothing did; a usage or file error raises std::runtime_error.
int RunLibraryCommand(const QStringList& arguments, std::ostream& out, std::ostream& err);
